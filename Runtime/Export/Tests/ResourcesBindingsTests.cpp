#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Resources/ResourceServices.h"
#include "Runtime/Export/Resources/Resources.bindings.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
using ResourceLoadCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*,
                                                                ScriptingBackendNativeObjectPtrOpaque*);
using ResourceLoadAllCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*,
                                                                  ScriptingBackendNativeObjectPtrOpaque*);
using ResourceUnloadCall = ScriptingBackendNativeObjectPtrOpaque*();

int g_LiveResourceOperations = 0;

class ResourceOperation : public AsyncOperation
{
public:
    ResourceOperation() : AsyncOperation(kMemTempAlloc) { ++g_LiveResourceOperations; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

protected:
    ~ResourceOperation() override { --g_LiveResourceOperations; }
};

class FakeResources : public IResourceManager
{
public:
    void Add(const char* path, int32_t instanceID) { entries.push_back({core::string(path), instanceID}); }

    void GetPathRange(const core::string& path, dynamic_array<ResourceEntry>& out) override
    {
        for (const ResourceEntry& entry : entries)
        {
            if (entry.path == path)
                out.push_back(entry);
        }
    }
    void GetAll(dynamic_array<ResourceEntry>& out) override
    {
        for (const ResourceEntry& entry : entries)
            out.push_back(entry);
    }
    bool IsObjectAvailable(int32_t) override { return false; }
    void PreloadDependencies(int32_t instanceID) override { preloaded.push_back(instanceID); }
    AsyncOperation* LoadResource(const core::string& path) override
    {
        loadedPath = path.c_str();
        return OXLEN_NEW(ResourceOperation, kMemTempAlloc)();
    }
    AsyncOperation* CreateUnloadUnusedAssetsOperation(bool first, bool second) override
    {
        unloadFlags = std::to_string(first) + std::to_string(second);
        return OXLEN_NEW(ResourceOperation, kMemTempAlloc)();
    }

    std::vector<ResourceEntry> entries;
    std::vector<int32_t> preloaded;
    std::string loadedPath;
    std::string unloadFlags;
};

class ResourcesBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        SetIResourceManager(&resources);
    }
    void TearDown() override
    {
        SetIResourceManager(nullptr);
        ExportBindingsTest::TearDown();
    }

    TextAsset* MakeNote() { return Make<TextAsset>(); }

    NatrunObject* Load(const char* path, ScriptingClassPtr klass, std::string* raised = nullptr)
    {
        NatrunObject* loaded = nullptr;
        const std::string exception = RunScript(
            [&]
            {
                loaded = InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::Load")(
                    path != nullptr ? ManagedString(path) : nullptr, TypeObjectOf(klass));
            });
        if (raised != nullptr)
            *raised = exception;
        else
            EXPECT_EQ(exception, "");
        return loaded;
    }

    std::vector<Object*> LoadAll(const char* path, ScriptingClassPtr klass)
    {
        ScriptingBackendNativeArrayPtrOpaque* array = nullptr;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          array = InternalCall<ResourceLoadAllCall>("OxlenEngine.ResourcesAPIInternal::LoadAll")(
                              ManagedString(path), TypeObjectOf(klass));
                      }),
                  "");
        std::vector<Object*> objects;
        for (uint32_t i = 0; i < scripting_array_length_safe(ScriptingArrayPtr(array)); ++i)
            objects.push_back(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(
                Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(array), int(i)))));
        return objects;
    }

    FakeResources resources;
};

TEST(StartsWithPath, FoldersMatchWholeNamesWithoutRegardToCase)
{
    EXPECT_TRUE(StartsWithPath("Levels/One", "levels"));
    EXPECT_TRUE(StartsWithPath("Levels/One/", "Levels/"));
    EXPECT_TRUE(StartsWithPath("levels", "Levels"));
    EXPECT_FALSE(StartsWithPath("LevelsExtra/One", "Levels"));
    EXPECT_FALSE(StartsWithPath("Lev", "Levels"));
    EXPECT_TRUE(StartsWithPath("anything", ""));
    EXPECT_TRUE(StartsWithPath("", ""));
    EXPECT_TRUE(StartsWithPath("a/b/c", "a?b")) << "a slash of the path matches any character";
    EXPECT_FALSE(StartsWithPath("a/bc", "a?b"));
    EXPECT_FALSE(StartsWithPath("ab/c", "a/"));
    EXPECT_EQ(ConvertSeparatorsToOxlenCopy("Levels\\One\\Two"), "Levels/One/Two");
}

TEST_F(ResourcesBindingsTest, WithoutContentLoadingTheCallsRaiseAnUnavailableOperation)
{
    SetIResourceManager(nullptr);
    std::string raised;
    Load("Text/Note", CoreClass("TextAsset"), &raised);
    EXPECT_EQ(raised, "System.InvalidOperationException: Resources.Load is not available: its subsystem is not part "
                      "of this runtime yet.");
}

TEST_F(ResourcesBindingsTest, APathWithBackslashesFindsTheEntryRegisteredWithSlashes)
{
    TextAsset* note = MakeNote();
    resources.Add("Text/Note", note->GetInstanceID());
    EXPECT_EQ(Load("Text\\Note", CoreClass("TextAsset")), WrapperOf(note));
    EXPECT_EQ(resources.preloaded, std::vector<int32_t>{note->GetInstanceID()}) << "dependencies first";
    EXPECT_EQ(Load("Text/Other", CoreClass("TextAsset")), nullptr);
    EXPECT_EQ(Load(nullptr, CoreClass("TextAsset")), nullptr);
}

TEST_F(ResourcesBindingsTest, AComponentTypeFindsThePrefabsComponent)
{
    Transform* prefab = MakePlaced("Hero");
    resources.Add("Prefabs/Hero", 0); // skipped
    resources.Add("Prefabs/Hero", MakeNote()->GetInstanceID());
    resources.Add("Prefabs/Hero", prefab->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("Transform")), WrapperOf(prefab)) << "the second entry matches";
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("GameObject")), WrapperOf(prefab->GetGameObjectPtr()));
    EXPECT_EQ(Load("Prefabs/Hero", CoreClass("DuviZaderadir")), nullptr);
}

TEST_F(ResourcesBindingsTest, LoadingAllTakesTheFolderAndItsSubfoldersOnly)
{
    TextAsset* one = MakeNote();
    TextAsset* deep = MakeNote();
    TextAsset* sibling = MakeNote();
    Transform* prefab = MakePlaced("Prop");
    resources.Add("Levels/One", one->GetInstanceID());
    resources.Add("levels/Two/Deep", deep->GetInstanceID());
    resources.Add("LevelsExtra/Three", sibling->GetInstanceID());
    resources.Add("Levels/Prop", prefab->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(LoadAll("Levels", CoreClass("TextAsset")), (std::vector<Object*>{one, deep}));
    EXPECT_EQ(LoadAll("", CoreClass("TextAsset")), (std::vector<Object*>{one, deep, sibling}));
    EXPECT_EQ(LoadAll("Levels", CoreClass("Transform")), std::vector<Object*>{prefab}) << "through the component";
}

TEST_F(ResourcesBindingsTest, AsynchronousLoadsAndUnloadsAreOperationsForScripts)
{
    NatrunObject* request = nullptr;
    NatrunObject* unload = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      request = InternalCall<ResourceLoadCall>("OxlenEngine.ResourcesAPIInternal::LoadAsyncInternal")(
                          ManagedString("Text\\Note"), TypeObjectOf(CoreClass("TextAsset")));
                      unload = InternalCall<ResourceUnloadCall>("OxlenEngine.Resources::UnloadUnusedAssets")();
                  }),
              "");
    EXPECT_EQ(resources.loadedPath, "Text/Note");
    EXPECT_EQ(resources.unloadFlags, "10");
    ASSERT_NE(request, nullptr);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(request)), GetCoreScriptingClasses().resourceRequest);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(unload)), GetCoreScriptingClasses().asyncOperation);
    EXPECT_EQ(g_LiveResourceOperations, 2);
    for (NatrunObject* managed : {request, unload})
        ReleaseAsyncOperationFromScripts(
            static_cast<AsyncOperation*>(Marshalling::IntPtrObjectPointer(ScriptingObjectPtr(managed))));
    EXPECT_EQ(g_LiveResourceOperations, 0);
}

TEST_F(ResourcesBindingsTest, EveryObjectOfATypeIsFoundSortedById)
{
    TextAsset* first = MakeNote();
    TextAsset* second = MakeNote();
    ScriptingBackendNativeArrayPtrOpaque* found = nullptr;
    using FindAllCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = InternalCall<FindAllCall>("OxlenEngine.ResourcesAPIInternal::FindObjectsOfTypeAll")(
                          TypeObjectOf(CoreClass("TextAsset")));
                  }),
              "");
    ASSERT_EQ(scripting_array_length_safe(ScriptingArrayPtr(found)), 2u);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(found), 0).GetBackendPointer(),
              WrapperOf(first->GetInstanceID() < second->GetInstanceID() ? first : second));
}
} // namespace
