// oxlen-player: the host application. It parses its own options, hands the rest of the command
// line to the engine, starts the engine through its start-up sequence, runs the first scene frame
// by frame, and stops the engine again. Its exit status is the code a script's quit asked for.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"
#include "Platform/Host/PlayerCallouts.h"
#include "Platform/Host/PlayerFolders.h"
#include "Platform/Host/PlayerOptions.h"
#include "Platform/Host/SceneReport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerQuit.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Misc/PlayerShutdown.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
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

void LogBootOptions(const char* bundle)
{
    LogStringMsg("Oxlen runtime started from bundle '%s' with %d boot option(s)", bundle,
                 BootConfig::GetGlobalConfig().GetKeyCount());
    for (int i = 0; i < BootConfig::GetGlobalConfig().GetKeyCount(); ++i)
    {
        const char* key = BootConfig::GetGlobalConfig().GetKey(i);
        const char* value = BootConfig::GetValue(key, 0);
        LogStringMsg("boot option '%s' = '%s'", key, value != nullptr ? value : "");
    }
}

// Clean-up destroys every object: a leak shows here.
size_t CountObjects()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<Object>(), ids, false);
    return ids.size();
}

// The fixed steps since the start: the fixed clock advances only by whole steps.
long FixedStepCount(const TimeManager& time)
{
    return time.GetFixedDeltaTime() > 0.0f ? std::lround(time.GetFixedTime() / time.GetFixedDeltaTime()) : 0;
}

// `fixedSteps`: the count at the previous frame line, updated.
void PrintFrameLine(int frame, long& fixedSteps)
{
    const TimeManager& time = GetTimeManager();
    const long steps = FixedStepCount(time);
    printf_console("Frame %d: time %.6f s, delta %.6f s, fixed steps %ld\n", frame, time.GetCurTime(),
                   double(time.GetDeltaTime()), steps - fixedSteps);
    fixedSteps = steps;
}

bool IsQuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->IsQuitRequested();
}

// Each frame handles what a tool sent; without a fixed frame time frames are paced at about 60 a
// second, so that a tool has a running player to talk to.
void BeginFrame(const PlayerOptions& options, int frame)
{
    if (frame > 0 && options.frameTime == 0.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    if (profiling::memory::MemorySnapshotManager* snapshots = profiling::memory::GetMemorySnapshotManager())
        snapshots->ExecutePendingScreenshotOperation();
}

// Until the first scene has loaded a frame only integrates loading and draws.
void LoadFirstScene()
{
    PlayerLoadFirstScene(false);
    while (GetPreloadManager().IsLoadingOrQueued())
    {
        GetPreloadManager().UpdatePreloading();
        PlayerRender(true);
    }
    OxlenScene* scene = GetSceneManager().GetActiveScene();
    if (scene != nullptr && !scene->GetPath().empty())
        PrintLoadedScene(*scene);
}

// The frames run; fewer when a script asks to quit.
int RunFrames(const PlayerOptions& options)
{
    int frame = 0;
    long fixedSteps = 0;
    while (frame < options.frameCount && !IsQuitRequested())
    {
        BeginFrame(options, frame);
        ExecuteTimeUpdate();
        PlayerLoop();
        ++frame;
        if (options.reportEvery > 0 && frame % options.reportEvery == 0)
            PrintFrameLine(frame, fixedSteps);
    }
    return frame;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    bool run = false;
    const int status = ParsePlayerOptions(argc, argv, options, run);
    if (!run)
        return status;
    // The host's services are in place before anything of the library runs.
    InstallPlayerCallouts(options.callouts);
    if (!IsBundleFolder(options.bundle))
        return 2;

    const int count = static_cast<int>(options.engineArguments.size());
    if (!BootConfig::InitFromFileFormatted(options.engineArguments.data(), count, "%s/%s/%s", options.bundle, "Data",
                                           BootConfig::kFilename))
    {
        WarningString("no boot config - using default values");
        BootConfig::Init(options.engineArguments.data(), count);
    }
    // The whole vector, program path first, for option queries; the diagnostic switches and the
    // stack-trace options must be read before the start-up records run.
    SetupArgv(argc, const_cast<const char**>(argv));
    // The device's folders exist before its application starts.
    if (!InstallPlayerFolders(options.bundle, options.folders))
        return 2;
    RuntimeInitialize();
    // Memory snapshots are written only inside the application's own data folder.
    memoryprofiling::SetSnapshotFolders(GetUserAppDataFolder(), core::string_ref());
    // The managed runtime is bound and started before anything may call into scripts; without it
    // the player cannot run.
    if (!LoadAndInitializeNatrun(GetFileSystem().LocalFileSystem()->GetApplicationContentsPath()))
        return 1;
    ReportPlayerDisplays();
    if (!PlayerInitEngineNoGraphics(SelectDataFolder(), GetFileSystem().GetApplicationPath()))
    {
        printf("   %s\n", "engine initialization failed");
        return 1;
    }
    // Batch mode: no rendering device is selected, the null device stands in.
    InitializeGfxDevice();
    if (!PlayerInitEngineGraphics(true))
    {
        printf("   %s\n", "gfx intialization failed");
        return 1;
    }
    // No player loop has run yet: start-up is frame 0 of a capture (-profiler-log-file).
    profiler_start_new_frame();
    profiler_flush_counters();
    LogBootOptions(options.bundle);

    LoadFirstScene();
    // After the first scene's start, which resets the clocks.
    if (options.frameTime > 0.0)
        GetTimeManager().SetCaptureDeltaTime(float(options.frameTime));
    const int frames = RunFrames(options);
    const double gameTime = GetTimeManager().GetCurTime();
    if (!PlayerCleanup(false))
    {
        // The frames the host was asked for are over: the player goes anyway.
        printf_console("The scripts refused to quit: quitting anyway\n");
        PlayerCleanup(true);
    }
    const int exitCode = GetPlayerQuitExitCode();

    printf_console("Quit after %d frames, game time %.3f s, exit code %d\n", frames, gameTime, exitCode);
    printf_console("Objects left after clean-up: %zu\n", CountObjects());
    DestroyGfxDevice();
    PrintLabelStatistics();
    RuntimeCleanup();
    return exitCode;
}
