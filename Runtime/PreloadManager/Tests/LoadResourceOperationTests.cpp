// A script's asynchronous resource load and its unloading of unused assets through the preload
// manager, over a resources table and its assets written by the data writer: the request's asset is
// read with what it depends on on the loading thread and awoken on the main thread.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
using ResourceRequestCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*,
                                                                   ScriptingBackendNativeObjectPtrOpaque*);
using UnloadUnusedCall = ScriptingBackendNativeObjectPtrOpaque*();
using UnloadAssetByScriptCall = void(ScriptingBackendNativeObjectPtrOpaque*);
using ObjectByIDCall = ScriptingBackendNativeObjectPtrOpaque*(int);
using ValidIDsCall = void(ScriptingBackendNativeArrayPtrOpaque*, int, ScriptingBackendNativeArrayPtrOpaque*);

// The shared assets' objects: the config with its script and palette, and an unrelated note.
constexpr long long kScript = 1;
constexpr long long kConfig = 2;
constexpr long long kPalette = 3;
constexpr long long kNote = 4;

class LoadResourceOperationTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        previousDirectory = GetFileSystem().SetCurrentDirectory(temp.Path("").c_str());
        // Every file is written before the managers load: writing makes a manager of each type.
        WriteDataFile("sharedassets0.assets",
                      "object 1 MonoScript\n  m_Name: \"LevelWatcher\"\n  m_ExecutionOrder: 0\n"
                      "  m_PropertiesHash: 00000000000000000000000000000000\n  m_ClassName: \"LevelWatcher\"\n"
                      "  m_Namespace: \"Sample\"\n  m_AssemblyName: \"ScriptTests.dll\"\n"
                      "object 2 TextAsset\n  m_Name: \"config\"\n  m_Script: \"speed=90\"\n"
                      "object 3 TextAsset\n  m_Name: \"palette\"\n  m_Script: \"red\"\n"
                      "object 4 TextAsset\n  m_Name: \"note\"\n  m_Script: \"unrelated\"\n");
        WriteDataFile("globalgamemanagers",
                      "external \"sharedassets0.assets\"\n"
                      "object 6 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n  m_Scripts: []\n"
                      "object 13 ResourceManager\n"
                      "  m_Container: [{first: \"notes/note\", second: {file: 1, id: 4}},"
                      " {first: \"spinner/config\", second: {file: 1, id: 2}}]\n"
                      "  m_DependentAssets: [{m_Object: {file: 1, id: 2},"
                      " m_Dependencies: [{file: 1, id: 3}, {file: 1, id: 1}]}]\n");
        {
            LogCapture log;
            log.Expect(LogType_Error, "globalgamemanagers.assets'. File does not exist.");
            PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets",
                                     (1u << ManagerContext::kMonoManager) | (1u << ManagerContext::kResourceManager));
        }
        ASSERT_NE(GetResourceManagerPtr(), nullptr);
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ScriptCaller::Method();
    }
    void TearDown() override
    {
        ScriptCaller::Forget();
        ReleasePreloadManager();
        GetFileSystem().SetCurrentDirectory(previousDirectory);
        ScriptFileTest::TearDown();
    }

    static int32_t SharedID(long long fileID) { return FileObjectID("sharedassets0.assets", fileID); }
    static bool IsLoaded(long long fileID) { return Object::IDToPointer(SharedID(fileID)) != nullptr; }

    // The script's request, with the operation it holds.
    static AsyncOperation* LoadAsync(const char* path, NatrunObject*& request)
    {
        EXPECT_EQ(ScriptCaller::Run(
                      [&]
                      {
                          request =
                              InternalCall<ResourceRequestCall>("OxlenEngine.ResourcesAPIInternal::LoadAsyncInternal")(
                                  ManagedString(path), TypeObjectOf(TextAssetClass()));
                      }),
                  nullptr);
        EXPECT_NE(request, nullptr);
        return AsyncOperationOfScriptObject(ScriptingObjectPtr(request));
    }
    // What the request's asset reads once it is done: the resource by its path.
    static NatrunObject* Asset(const char* path)
    {
        NatrunObject* asset = nullptr;
        EXPECT_EQ(ScriptCaller::Run(
                      [&]
                      {
                          asset = InternalCall<ResourceRequestCall>("OxlenEngine.ResourcesAPIInternal::Load")(
                              ManagedString(path), TypeObjectOf(TextAssetClass()));
                      }),
                  nullptr);
        return asset;
    }
    static void RunFramesUntilDone(AsyncOperation& operation)
    {
        while (!operation.IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }
    static ScriptingClassPtr TextAssetClass()
    {
        return scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", "TextAsset");
    }

    core::string previousDirectory;
};

TEST_F(LoadResourceOperationTest, TheRequestsAssetIsReadWithWhatItDependsOn)
{
    NatrunObject* request = nullptr;
    AsyncOperation* operation = LoadAsync("Spinner\\Config", request);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(request)), GetCoreScriptingClasses().resourceRequest);
    EXPECT_EQ(static_cast<PreloadManagerOperation*>(operation)->GetDebugName(),
              "Loading resource asset: Spinner/Config");
    EXPECT_FALSE(IsLoaded(kConfig)) << "nothing is read before the loading thread runs";
    RunFramesUntilDone(*operation);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    for (const long long dependency : {kScript, kPalette, kConfig})
        EXPECT_TRUE(IsLoaded(dependency)) << dependency;
    EXPECT_FALSE(IsLoaded(kNote)) << "another resource";
    EXPECT_EQ(Asset("spinner/config"),
              Scripting::ScriptingWrapperFor(Object::IDToPointer(SharedID(kConfig))).GetBackendPointer());
    ReleaseAsyncOperationFromScripts(operation);
}

TEST_F(LoadResourceOperationTest, AnUnknownPathCompletesWithoutAnAssetAndAnEmptyOneLoadsEverything)
{
    NatrunObject* request = nullptr;
    AsyncOperation* unknown = LoadAsync("spinner/missing", request);
    ASSERT_NE(unknown, nullptr);
    RunFramesUntilDone(*unknown);
    EXPECT_FLOAT_EQ(unknown->GetProgress(), 1.0f);
    EXPECT_EQ(Asset("spinner/missing"), nullptr);
    for (const long long object : {kScript, kConfig, kPalette, kNote})
        EXPECT_FALSE(IsLoaded(object)) << object;
    ReleaseAsyncOperationFromScripts(unknown);

    AsyncOperation* everything = LoadAsync("", request);
    ASSERT_NE(everything, nullptr);
    RunFramesUntilDone(*everything);
    for (const long long object : {kScript, kConfig, kPalette, kNote})
        EXPECT_TRUE(IsLoaded(object)) << object;
    ReleaseAsyncOperationFromScripts(everything);
}

TEST_F(LoadResourceOperationTest, UnloadingUnusedAssetsQueuesAnOperationForScripts)
{
    NatrunObject* managed = nullptr;
    EXPECT_EQ(ScriptCaller::Run(
                  [&] { managed = InternalCall<UnloadUnusedCall>("OxlenEngine.Resources::UnloadUnusedAssets")(); }),
              nullptr);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(managed)), GetCoreScriptingClasses().asyncOperation);
    AsyncOperation* operation = AsyncOperationOfScriptObject(ScriptingObjectPtr(managed));
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(static_cast<PreloadManagerOperation*>(operation)->GetDebugName(), "Garbage Collect Assets");
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
    RunFramesUntilDone(*operation);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    ReleaseAsyncOperationFromScripts(operation);
}
TEST_F(LoadResourceOperationTest, AnUnloadedAssetIsReadAgainByItsId)
{
    NatrunObject* config = Asset("spinner/config");
    ASSERT_NE(config, nullptr);
    const int32_t id = SharedID(kConfig);
    ScriptingArrayPtr ids = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int32_t), 3);
    const int32_t values[] = {id, SharedID(99), 0};
    std::memcpy(scripting_array_element_ptr(ids, 0, sizeof(int32_t)), values, sizeof(values));
    ScriptingArrayPtr valid = scripting_array_new(GetCommonScriptingClasses().boolean, sizeof(bool), 3);
    NatrunObject* readAgain = nullptr;
    EXPECT_EQ(ScriptCaller::Run(
                  [&]
                  {
                      InternalCall<UnloadAssetByScriptCall>("OxlenEngine.ResourcesAPIInternal::UnloadAsset")(config);
                      EXPECT_FALSE(IsLoaded(kConfig));
                      InternalCall<ValidIDsCall>("OxlenEngine.Resources::InstanceIDsToValidArray_Internal")(
                          ids.GetBackendPointer(), 3, valid.GetBackendPointer());
                      readAgain = InternalCall<ObjectByIDCall>("OxlenEngine.Resources::InstanceIDToObject")(id);
                  }),
              nullptr);
    const bool* results = static_cast<const bool*>(scripting_array_element_ptr(valid, 0, sizeof(bool)));
    EXPECT_TRUE(results[0]) << "still in its file";
    EXPECT_FALSE(results[1]) << "no such object in the file";
    EXPECT_FALSE(results[2]);
    ASSERT_NE(readAgain, nullptr);
    EXPECT_TRUE(IsLoaded(kConfig));
}
} // namespace
