#pragma once
// The engine of the fuzz targets that read managed fields: every class registered and initialised,
// the managed runtime started with the script assemblies of the data folder the environment names
// (OXLEN_NATRUN_DATA_FOLDER), else the build tree's ScriptTestData/Managed beside the program's
// folder, and the script manager awoken over them. Once per process, before the first input.
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace fuzzing
{
inline core::string ManagedDataFolder()
{
    if (const char* folder = getenv("OXLEN_NATRUN_DATA_FOLDER"))
        return core::string(folder);
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    core::string folder(path, length > 0 ? size_t(length) : 0);
    folder = folder.substr(0, folder.rfind('/'));
    folder = folder.substr(0, folder.rfind('/'));
    return folder + "/ScriptTestData/Managed";
}

template <typename T>
T* ProduceObject()
{
    Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
    Check(object != nullptr);
    return static_cast<T*>(object);
}

// An awoken script asset of the class.
inline MonoScript* ProduceScript(const char* className, const char* nameSpace)
{
    MonoScript* script = ProduceObject<MonoScript>();
    script->Initialize(className, nameSpace, "ScriptTests.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    return script;
}

inline void StartManagedWorld()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContextInitializeClasses();
    ExecutionOrderManager::InitializeClass();
    AwakeFromLoadQueue::InitializeClass();
    TypeManager::Get().CallInitializeTypes();
    TypeManager::Get().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    FileSystem::Start();
    const core::string folder = ManagedDataFolder();
    const char* arguments[] = {""};
    Check(LoadNatrun(core::string()));
    Check(InitializeNatrunFromMain(core::string(), folder, 1, arguments, false));
    Check(LoadScriptingAssemblies(folder));
    ProduceObject<MonoManager>()->AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace fuzzing
