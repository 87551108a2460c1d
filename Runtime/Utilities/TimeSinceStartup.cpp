#include "Runtime/Utilities/TimeSinceStartup.h"

#include <atomic>

#include "External/platkit/Platkit_Timer.h"

namespace
{
double PlatformTimeSinceStartup()
{
    static const double s_Offset = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds();
    return OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds() - s_Offset;
}

std::atomic<TimeSinceStartupFunction> s_Now{&PlatformTimeSinceStartup};
} // namespace

double GetTimeSinceStartup()
{
    return s_Now.load(std::memory_order_acquire)();
}

void SetTimeSinceStartupFunction(TimeSinceStartupFunction now)
{
    s_Now.store(now != nullptr ? now : &PlatformTimeSinceStartup, std::memory_order_release);
}
