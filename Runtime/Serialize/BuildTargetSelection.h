#pragma once
// The platform a stream is written for; kNoBuildTarget writes for the running player.
#include <cstdint>

enum BuildTargetPlatform : int32_t
{
    kNoBuildTarget = -2,
};

struct BuildTargetSelection
{
    BuildTargetPlatform platform = kNoBuildTarget;
};
