#pragma once
// The engine as the targets that load data files need it: the registered classes with their
// awake queues, the serialized-file reader, the file system with "mem:/" mounted, the read
// manager and a scratch folder of the target's own as the current directory; and a persistent
// manager made fresh every so many inputs.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace fuzzing
{
// `folderPrefix` names the scratch folder, e.g. "/tmp/oxlen-fuzz-scene-".
inline void StartPersistentWorld(const char* folderPrefix)
{
    SilenceEngineLog();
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
    SerializedFileManager::Initialize();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    InitializeAsyncReadManager();
    std::string folder = std::string(folderPrefix) + "XXXXXX";
    Check(mkdtemp(folder.data()) != nullptr);
    GetFileSystem().SetCurrentDirectory(folder.c_str());
}

// Every input adds the paths it names to the manager's table, which never shrinks: a fresh manager
// every `inputsPerManager` inputs keeps a long run's memory flat. Call once per input.
inline void RestartPersistentManagerEvery(int inputsPerManager)
{
    static int s_InputsLeft = 0;
    if (s_InputsLeft-- > 0)
        return;
    CleanupPersistentManager();
    InitPathNamePersistentManager();
    s_InputsLeft = inputsPerManager;
}
} // namespace fuzzing
