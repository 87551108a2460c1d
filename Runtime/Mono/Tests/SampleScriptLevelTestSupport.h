#pragma once
// Shared by the tests that load the sample script from a level file the data writer builds: the
// text of its objects, the global managers' file with the script asset and the script manager, and
// a fixture that loads the managers as start-up does and the level as a scene through the preload
// manager, waited for or integrated frame by frame.
#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

inline std::string TransformText(long long pathID, long long gameObject)
{
    return "object " + std::to_string(pathID) + " Transform\n  m_GameObject: {file: 0, id: " +
           std::to_string(gameObject) +
           "}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
           "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: []\n  m_Father: {file: 0, id: 0}\n";
}

inline std::string GameObjectText(long long pathID, const char* name, const std::string& components)
{
    return "object " + std::to_string(pathID) + " GameObject\n  m_Component: [" + components +
           "]\n  m_Layer: 0\n  m_Name: \"" + name + "\"\n  m_Tag: 0\n  m_IsActive: true\n";
}

// The script asset and the script manager listing it; the manager of slot n is object n + 1.
inline std::string GlobalManagersText()
{
    return "object 1 MonoScript\n  m_Name: \"Spinner\"\n  m_ExecutionOrder: 0\n"
           "  m_PropertiesHash: 00000000000000000000000000000000\n  m_ClassName: \"Spinner\"\n"
           "  m_Namespace: \"Sample\"\n  m_AssemblyName: \"ScriptTests.dll\"\n"
           "object 6 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n  m_Scripts: [{file: 0, id: 1}]\n";
}

template <class T>
T* FindLoaded(const char* gameObjectName)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<T>(), found, true);
    for (Object* object : found)
    {
        T* candidate = static_cast<T*>(object);
        GameObject* owner = nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            owner = candidate;
        else
            owner = candidate->GetGameObjectPtr();
        if (owner != nullptr && strcmp(owner->GetName(), gameObjectName) == 0)
            return candidate;
    }
    return nullptr;
}

class SampleScriptLevelTest : public ScriptFileTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        // The level names the global managers' file as the data folder's own.
        previousDirectory = GetFileSystem().SetCurrentDirectory(temp.Path("").c_str());
        delayedCalls = Make<DelayedCallManager>();
        InstallScriptComponentClock(delayedCalls);
    }
    void TearDown() override
    {
        GetSceneManager().UnloadAllScenesAndDestroyAllGameObjects();
        ReleasePreloadManager();
        RemoveScriptComponentClock(delayedCalls);
        GetFileSystem().SetCurrentDirectory(previousDirectory);
        ScriptFileTest::TearDown();
    }

    // Start-up's load of the global managers with the script manager alone, its scripts loaded as
    // start-up preloads them, then the level as an additive scene: read on the loading thread, and
    // either waited for or integrated by the frames' preloading updates.
    void LoadLevel(const std::string& levelText, bool frameByFrame)
    {
        WriteDataFile("globalgamemanagers", GlobalManagersText());
        WriteDataFile("level0", levelText);
        {
            LogCapture log;
            log.Expect(LogType_Error, "globalgamemanagers.assets'. File does not exist.");
            const core::string failure = PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets",
                                                                  1u << ManagerContext::kMonoManager);
            EXPECT_STREQ(failure.c_str(), "PreloadData is missing. It should always be there.");
        }
        ASSERT_NE(GetMonoManagerPtr(), nullptr);
        // The test assembly's classes are reached through the loaded manager.
        TakeScriptTestEvents();
        for (const PPtr<MonoScript>& script : GetMonoManagerPtr()->GetMonoScriptManager().GetRuntimeScripts())
            ASSERT_NE(static_cast<MonoScript*>(script), nullptr);
        InternalLoadSceneParameters parameters;
        parameters.loadingMode = kSceneLoadAdditive;
        RuntimeSceneManager& scenes = GetSceneManager();
        if (!frameByFrame)
        {
            OxlenScene* scene = scenes.LoadScene("Assets/Scenes/Level.oxlen", "level0", "", OxlenGUID(), 0, parameters);
            ASSERT_NE(scene, nullptr);
            EXPECT_TRUE(scene->IsLoaded());
            return;
        }
        OxlenScene* scene = nullptr;
        AsyncOperation* operation =
            scenes.LoadSceneAsync("Assets/Scenes/Level.oxlen", "level0", "", OxlenGUID(), 0, parameters, scene);
        ASSERT_NE(operation, nullptr);
        // Bounded: a load that never ends fails here rather than hanging.
        for (int frame = 0; frame < 10000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        EXPECT_TRUE(operation->IsDone());
        EXPECT_TRUE(scene->IsLoaded());
        operation->Release();
    }
    template <typename T>
    static T& ValueOf(ScriptingObjectPtr object, const char* name)
    {
        ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object.GetBackendPointer()) +
                                     scripting_field_get_offset(field));
    }
    static ScriptingObjectPtr FieldOf(ScriptingObjectPtr object, const char* name)
    {
        return ScriptingObjectPtr(ValueOf<NatrunObject*>(object, name));
    }
    void RunFrame(double time) { RunScriptComponentFrame(*delayedCalls, time); }

    DelayedCallManager* delayedCalls = nullptr;
    core::string previousDirectory;
};
