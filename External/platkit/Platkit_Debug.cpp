#include "External/platkit/Platkit_Debug.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "External/platkit/Platkit_Timer.h"
#include "External/platkit/Platkit_TimerInternal.h"

namespace OxlenClassic
{
namespace
{
std::atomic<bool> s_LastAnswer{false};
std::atomic<uint64_t> s_LastCheckTime{0};
// 0 until the first answer is published: the first call always asks the system.
std::atomic<uint64_t> s_CacheDuration{0};

// The process is traced when the status file names a tracer other than 0.
bool IsTracedBySystem()
{
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char status[4096];
    size_t used = 0;
    ssize_t got;
    while (used < sizeof(status) - 1 && (got = read(file, status + used, sizeof(status) - 1 - used)) > 0)
        used += static_cast<size_t>(got);
    close(file);
    status[used] = '\0';

    const char* tracer = strstr(status, "TracerPid:");
    if (tracer == nullptr)
        return false;
    return strtol(tracer + strlen("TracerPid:"), nullptr, 10) != 0;
}
} // namespace

bool Platkit_Debug_IsDebuggerAttached()
{
    const uint64_t now = Platkit_Timer_GetHighPrecisionTimerTicks();
    bool cached = s_LastAnswer.load();
    const uint64_t lastCheck = s_LastCheckTime.load();
    if (now >= lastCheck && now - lastCheck < s_CacheDuration.load())
        return cached;

    const bool traced = IsTracedBySystem();
    // Publish only if no other caller changed the answer meanwhile, so that an older answer
    // never gets a fresh time.
    if (s_LastAnswer.compare_exchange_strong(cached, traced))
    {
        s_CacheDuration.store(static_cast<uint64_t>(1e9 / Platkit_Timer_TicksToNanosecondsFactor()));
        s_LastCheckTime.store(now);
    }
    return traced;
}
} // namespace OxlenClassic
