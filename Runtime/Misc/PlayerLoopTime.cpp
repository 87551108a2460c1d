#include "Runtime/Misc/PlayerLoopTime.h"

// The time manager has no clocks yet: no pacing, no fixed step due, frame 0.
void PlayerLoopSyncTime(int) {}

bool PlayerLoopStepFixedTime()
{
    return false;
}

uint64_t PlayerLoopFrameCount()
{
    return 0;
}

void PlayerLoopUpdateTime() {}
