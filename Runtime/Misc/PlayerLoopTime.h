#pragma once
// The time manager's frame pacing, fixed step and frame counter as the player loop reads them.
#include <cstdint>

// The pacing point of the frame (0 before the phases, 1 after them, 4 in the TimeUpdate step).
void PlayerLoopSyncTime(int position);
// True while a further fixed step is due; each true call advances the fixed clock by one step.
bool PlayerLoopStepFixedTime();
uint64_t PlayerLoopFrameCount();
// Advances the frame clock to this frame's time stamp.
void PlayerLoopUpdateTime();
