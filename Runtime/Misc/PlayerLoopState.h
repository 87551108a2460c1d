#pragma once
// What the loop's buffers and its execution share inside the player loop.
#include <cstdint>

// Makes the pending loop current (freeing the buffer of the loop that ran until now); nothing
// without one.
void SwapInPendingPlayerLoop();
void ClearStopRenderingReasons();
