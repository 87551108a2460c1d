// Feeds arbitrary bytes, as a connected tool would send them, to the player connection of a
// started engine with the real handlers installed: the profiler connection's control messages and
// the memory snapshot manager's snapshot and screenshot requests. Each input is one tool that
// connects (and so becomes the profiler's tool), sends its bytes and goes; between polls the
// player's frame runs (pending screenshot, profiler frame), as the host does it.
//
// The first input byte sets how many bytes each poll reveals, in steps of 16 (16 to 4096): how the
// reader copes with split messages is the PlayerConnectionMessage target's concern, and every poll
// runs a frame. The engine starts as the host starts it, with no listening socket: the tool's stream
// is registered directly.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/RevealingStream.h"
#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// The message layer's poll: the player connection's own adds listening and announcing, which a
// run without sockets has none of.
void PollMessages()
{
    static_cast<GeneralConnection&>(PlayerConnection::Get()).Poll();
}

void RunFrame()
{
    if (profiling::memory::MemorySnapshotManager* snapshots = profiling::memory::GetMemorySnapshotManager())
        snapshots->ExecutePendingScreenshotOperation();
    profiler_start_new_frame();
    profiler_flush_counters();
}

// What one tool may have changed for the next: capture, memory recording and the marker filter.
void ResetProfiler()
{
    profiler_set_enabled(false);
    profiler_set_memory_record_mode(0);
    profiler_set_marker_filtering(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* argv[] = {"oxlen-player"};
    BootConfig::Init(nullptr, 0);
    SetupArgv(1, argv);
    RuntimeInitialize();
    DevConnectionsSetup setup;
    setup.enablePlayerConnection = true;
    DevConnectionsInitialize(setup);
    ProfilerConnection::Initialize();
    // After the player connection, whose set-up replaces the log-entry handler.
    fuzzing::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = (size_t(data[0]) + 1) * 16;
    PlayerConnection& player = PlayerConnection::Get();
    const uint32_t tool = GeneralConnection::NextConnectionId();
    player.RegisterConnection(tool,
                              OXLEN_NEW(fuzzing::RevealingStream, player.GetMemLabel())(data + 1, size - 1, chunk));
    // Enough polls to reveal everything, and a few more to see the end and the removal.
    const size_t polls = (size - 1) / chunk + 4;
    for (size_t i = 0; i < polls && player.HasConnections(); ++i)
    {
        PollMessages();
        RunFrame();
    }
    if (player.HasConnections())
    {
        player.Disconnect(tool);
        PollMessages();
    }
    fuzzing::Check(!player.HasConnections());
    ResetProfiler();
    return 0;
}
