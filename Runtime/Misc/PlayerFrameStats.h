#pragma once
// The frame statistics the graphics device hands to the host when it presents: the last frame's time
// in groups of profiler markers, in nanoseconds. Main thread.
#include <cstddef>
#include <cstdint>

struct PlayerFrameStats
{
    uint64_t fixedBehaviourUpdateTime;
    uint64_t physicsTime;
    uint64_t behaviourUpdateTime;
    uint64_t reserved;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    uint32_t fixedUpdateCount;
};

static_assert(offsetof(PlayerFrameStats, renderTime) == 48 && offsetof(PlayerFrameStats, fixedUpdateCount) == 56,
              "seven 64-bit times, then the count");

// One record, overwritten on every call. The first call starts the recorders; markers that cannot
// be found or created are left out, so without a profiler the record is all zeros.
const PlayerFrameStats& GetFrameStats();
