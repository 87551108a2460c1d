#pragma once
// The start of a fuzz target that runs managed code: the engine's classes, the file system, the
// stand-in runtime and the managed-code manager with the assemblies of a data folder: the one the
// environment names (OXLEN_NATRUN_DATA_FOLDER), else the build tree's ScriptTestData/Managed beside
// this program's folder. Included by the one source of such a target.
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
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

inline void StartManagedRuntime()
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
    MonoManager* manager = ProduceObject<MonoManager>();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace fuzzing
