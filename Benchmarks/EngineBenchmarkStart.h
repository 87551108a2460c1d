#pragma once
// Engine start-up shared by the benchmarks that need objects, data files or scripts: the registered
// types, as the player starts them, the persistent manager, and the managed runtime with the tests'
// script assembly.
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// The profiler stays off: a benchmark measures the work, not its samples.
inline void StartEngineTypes()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    profiler_set_enabled(false);
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
    ExecutionOrderManager::InitializeClass();
    AwakeFromLoadQueue::InitializeClass();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContextInitializeClasses();
    TypeManager::Get().CallInitializeTypes();
    TypeManager::Get().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
}

// The types, the file system, the read manager and the persistent manager: what loading data files
// needs, without the managed runtime.
inline void StartEngineWithPersistentManager()
{
    StartEngineTypes();
    SerializedFileManager::Initialize();
    FileSystem::Start();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
}

// The tests' managed data ("ScriptTests.dll" and its assembly list): OXLEN_NATRUN_DATA_FOLDER, or
// the build tree's, found from this program's path (Benchmarks/ sits one folder below the root).
inline core::string ScriptTestDataFolder()
{
    if (const char* folder = std::getenv("OXLEN_NATRUN_DATA_FOLDER"))
        return core::string(folder);
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    core::string folder(path, length > 0 ? size_t(length) : 0);
    folder = folder.substr(0, folder.rfind('/'));
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/ScriptTestData/Managed";
}

// The types, the file system, the managed runtime with the script assemblies, and the script
// manager; false when the runtime or the assemblies cannot be loaded.
inline bool StartEngineWithScriptTests()
{
    StartEngineTypes();
    FileSystem::Start();
    const core::string folder = ScriptTestDataFolder();
    const char* arguments[] = {""};
    if (!LoadNatrun(core::string()) || !InitializeNatrunFromMain(core::string(), folder, 1, arguments, false) ||
        !LoadScriptingAssemblies(folder))
        return false;
    Object::Produce(TypeOf<Object>(), TypeOf<MonoManager>(), 0, kMemBaseObject, kCreateRegistered)
        ->AwakeFromLoad(kDefaultAwakeFromLoad);
    return true;
}
