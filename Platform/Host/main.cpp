// oxlen-player: the host application. It parses its own options, hands the rest of the command
// line to the engine, starts the runtime, the job system, the read manager and the engine modules,
// and stops them again.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"
#include "Platform/Host/PlayerFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
void PrintUsage()
{
    printf("usage: oxlen-player [--bundle <folder>] [--frames <count>] [engine options...]\n"
           "  --bundle <folder>  the application bundle; its Data/boot.config is read when present\n"
           "  --frames <count>   frames to run before shutting down, about 60 a second (default 1)\n"
           "  -<key> [values]    a boot option for this run, replacing the value from boot.config\n"
           "  -profiler-log-file <path>  records a profiler capture of the run to <path>.raw\n"
           "  -player-connection-mode listen|connect  accept a development tool (off by default)\n"
           "  -profiler-enable   profiles from start-up into the capture file, or to a tool connected at start-up\n");
    PrintPlayerFolderUsage();
}

// A bundle that is not a folder would run the engine on default settings as if all were well.
bool IsBundleFolder(const char* bundle)
{
    struct stat status;
    if (stat(bundle, &status) != 0)
    {
        fprintf(stderr, "oxlen-player: the bundle folder '%s' cannot be opened: %s\n", bundle, strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode))
    {
        fprintf(stderr, "oxlen-player: the bundle '%s' is not a folder\n", bundle);
        return false;
    }
    return true;
}

// The memory that each label holds at exit, for the labels in use.
void PrintLabelStatistics()
{
    MemoryManager* manager = GetMemoryManagerPtr();
    printf_console("Memory by label (bytes, allocations):\n");
    for (int number = 0; number < kMemLabelCount; ++number)
    {
        const MemLabelId label(static_cast<MemLabelIdentifier>(number));
        const size_t count = manager->GetAllocCount(label);
        if (count == 0)
            continue;
        printf_console("    %-24s %12zu %8zu\n", MemoryManager::GetMemcatName(label),
                       manager->GetAllocatedMemory(label), count);
    }
}
} // namespace

int main(int argc, char** argv)
{
    const char* bundle = ".";
    int frameCount = 1;
    PlayerFolderOptions folders;
    std::vector<const char*> engineArguments;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--help") == 0)
        {
            PrintUsage();
            return 0;
        }
        if (strcmp(argv[i], "--frames") == 0)
        {
            char* end = nullptr;
            const long value = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : -1;
            if (end == nullptr || *end != '\0' || value < 1 || value > 1000000)
            {
                fprintf(stderr, "oxlen-player: --frames needs a count from 1 to 1000000\n");
                PrintUsage();
                return 2;
            }
            frameCount = static_cast<int>(value);
            ++i;
            continue;
        }
        if (strcmp(argv[i], "--bundle") == 0)
        {
            if (i + 1 >= argc)
            {
                fprintf(stderr, "oxlen-player: --bundle needs a folder\n");
                PrintUsage();
                return 2;
            }
            bundle = argv[++i];
            continue;
        }
        const int folderArguments = ParsePlayerFolderOption(argc, argv, i, folders);
        if (folderArguments < 0)
        {
            PrintUsage();
            return 2;
        }
        if (folderArguments > 0)
        {
            i += folderArguments - 1;
            continue;
        }
        engineArguments.push_back(argv[i]);
    }
    if (!IsBundleFolder(bundle))
        return 2;

    const int count = static_cast<int>(engineArguments.size());
    if (!BootConfig::InitFromFileFormatted(engineArguments.data(), count, "%s/%s/%s", bundle, "Data",
                                           BootConfig::kFilename))
    {
        WarningString("no boot config - using default values");
        BootConfig::Init(engineArguments.data(), count);
    }

    // The whole vector, program path first, for option queries; the diagnostic switches and the
    // stack-trace options must be read before the start-up records run.
    SetupArgv(argc, const_cast<const char**>(argv));
    // The device's folders exist before its application starts.
    InstallPlayerFolders(bundle, folders);
    RuntimeInitialize();
    // Memory snapshots are written only inside the application's own data folder.
    memoryprofiling::SetSnapshotFolders(GetUserAppDataFolder(), core::string_ref());
    // The managed runtime is bound and started before anything may call into scripts; without it
    // the player cannot run.
    if (!LoadAndInitializeNatrun(GetFileSystem().LocalFileSystem()->GetApplicationContentsPath()))
        return 1;
    // The development connection, before the job system; it exists only when the boot options or
    // the command line ask for it, and forwards the log once a tool connects.
    DevConnectionsSetup connectionSetup;
    connectionSetup.dataFolder = core::string(bundle).append("/Data");
    connectionSetup.enablePlayerConnection = PlayerConnection::IsRequested();
    connectionSetup.installLogging = true;
    DevConnectionsInitialize(connectionSetup);
    DevConnectionsPoll(14);
    // After the profiler and the player connection: a tool connected now (see
    // -player-connection-wait-timeout) receives the start-up capture when -profiler-enable is given.
    ProfilerConnection::Initialize();
    JobSystem::CreateJobSystem();
    // The read manager first, so that classes and modules can read.
    InitializeAsyncReadManager();
    // Engine initialisation: the built-in types and every module's classes register, the types are
    // numbered and the messages checked, the manager slots are bound to their classes, then the
    // classes and the modules initialise in that order.
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContextInitializeClasses();
    // The classes may give their types an awake sub-queue and an execution order as they initialise.
    ExecutionOrderManager::InitializeClass();
    AwakeFromLoadQueue::InitializeClass();
    TypeManager::Get().CallInitializeTypes();
    ModuleManager::Get().initializeModules.Invoke();
    // The classes have registered their message callbacks: the dispatch tables are final.
    TypeManager::Get().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    // Reading stored objects: the ids of retired classes map to their heirs; the persistent manager
    // owns the files and their objects' ids (and starts the type-tree-driven reader's conversions).
    SerializedFileManager::Initialize();
    InitPathNamePersistentManager();
    // The player's data: the data folder's player-data archive, when there is one, serves that
    // folder's paths before its loose files do.
    const core::string dataFolder = GetFileSystem().LocalFileSystem()->GetApplicationContentsPath();
    GetFileSystem().MountDataFolderFileSystem(dataFolder, AppendPathName(dataFolder, kPlayerDataBundleFilename));
    // No player loop runs yet: start-up is frame 0 of a capture (-profiler-log-file), then each run
    // frame, then the shutdown frame. Each frame ends with the counter flush, as the player loop's
    // profiler steps do.
    profiler_start_new_frame();
    profiler_flush_counters();
    LogStringMsg("Oxlen runtime started from bundle '%s' with %d boot option(s)", bundle,
                 BootConfig::GetGlobalConfig().GetKeyCount());
    for (int i = 0; i < BootConfig::GetGlobalConfig().GetKeyCount(); ++i)
    {
        const char* key = BootConfig::GetGlobalConfig().GetKey(i);
        const char* value = BootConfig::GetValue(key, 0);
        LogStringMsg("boot option '%s' = '%s'", key, value != nullptr ? value : "");
    }

    // Each frame handles what a tool sent and ends; frames after the first are paced at about 60 a
    // second, so that a tool has a running player to talk to.
    for (int frame = 0; frame < frameCount; ++frame)
    {
        if (frame > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        DevConnectionsPoll(14);
        if (profiling::memory::MemorySnapshotManager* snapshots = profiling::memory::GetMemorySnapshotManager())
            snapshots->ExecutePendingScreenshotOperation();
        profiler_start_new_frame();
        profiler_flush_counters();
    }
    // The workers stop before the labels are counted, so that the job system's memory is back.
    JobSystem::ShutdownJobThreads();
    // Engine clean-up: the modules clean up in registration order, not reversed; then the classes.
    ModuleManager::Get().cleanupModules.Invoke();
    CleanupPersistentManager();
    SafeBinaryRead::CleanupStdConverters();
    SerializedFileManager::Cleanup();
    TypeManager::Get().CleanupAllTypes();
    ExecutionOrderManager::CleanupClass();
    MessageHandler::Get().Cleanup();
    AsyncReadForceCloseAllFiles();
    // Log lines stop going to the tool before the connection tells it that the player quits.
    if (PlayerConnection::IsValid())
        InstallPlayerConnectionLogging(false);
    ProfilerConnection::Cleanup();
    DevConnectionsShutdown();
    CleanupNatrun();
    JobSystem::DestroyJobSystem();
    // Player clean-up stops the read manager once the engine is down, before the labels are counted.
    CleanupAsyncReadManager();
    PrintLabelStatistics();
    RuntimeCleanup();
    return 0;
}
