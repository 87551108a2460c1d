#include "Runtime/BaseClasses/IsPlaying.h"

namespace
{
bool s_IsWorldPlaying = true;
} // namespace

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    s_IsWorldPlaying = playing;
}

bool IsPlaying(const Object&)
{
    return s_IsWorldPlaying;
}
