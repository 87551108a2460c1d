#pragma once
// How the player connection starts: not at all, by connecting to an editor, or by listening for one.
#include <cstdint>

enum class PlayerConnectionInitiateMode : int32_t
{
    None = 0,
    Connect = 1,
    Listen = 2,
};
