#include "Runtime/Serialize/RefIdGenerator.h"

#include <xxhash.h>

#include <cstdio>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DateTime.h"

namespace
{
constexpr uint32_t kIdsPerKeyRefresh = 1024;
constexpr uint32_t kMonthHashBits = 23;
constexpr int kMonthHashShift = 40;
constexpr int kSecondsShift = 18;
constexpr uint32_t kMaxMonthHashSeed = 9;

thread_local bool t_ForceSequential = false;

// The process-wide time-based key.
struct TimeBasedKey
{
    Mutex mutex;
    int64_t key = 0;
    uint32_t idsSinceRefresh = kIdsPerKeyRefresh;
    uint32_t seed = 0;
    int hashedYear = 0;
    int hashedMonth = 0;
    uint32_t monthHash = 0;
};

TimeBasedKey s_Key;

// The date's hash is taken once per month, each time with the next seed while the seed counter is
// below its limit.
uint32_t MonthHash(int year, int month, int day)
{
    if (year != s_Key.hashedYear || month != s_Key.hashedMonth)
    {
        char text[32];
        const int length = std::snprintf(text, sizeof(text), "%d-%d-%d", year, month, day);
        s_Key.monthHash = XXH32(text, static_cast<size_t>(length), s_Key.seed) & ((1u << kMonthHashBits) - 1);
        if (s_Key.seed < kMaxMonthHashSeed)
            ++s_Key.seed;
        s_Key.hashedYear = year;
        s_Key.hashedMonth = month;
    }
    return s_Key.monthHash;
}

// The key of the current time; adopted only when it is ahead of the key in use.
void RefreshKey()
{
    const DateTime now = GetCurrentTimeAsDateTime();
    int year, month, day, hour, minute, second, ticks;
    now.ToComponents(year, month, day, hour, minute, second, ticks);
    const DateTime monthStart(year, month, 1, 0, 0, 0, 0);
    const int64_t seconds = SecondsBetween(monthStart, now);
    const int64_t key =
        (static_cast<int64_t>(MonthHash(year, month, day)) << kMonthHashShift) + (seconds << kSecondsShift);
    if (key > s_Key.key)
        s_Key.key = key;
}
} // namespace

void RefIdGenerator::Reset(uint32_t mode, uint32_t start)
{
    m_Mode = t_ForceSequential ? static_cast<uint32_t>(kRefIdSequential) : mode;
    m_Next = start;
}

int64_t RefIdGenerator::NewId()
{
    if (m_Mode == kRefIdSequential)
        return m_Next++;
    Mutex::AutoLock lock(s_Key.mutex);
    if (s_Key.idsSinceRefresh >= kIdsPerKeyRefresh)
    {
        RefreshKey();
        s_Key.idsSinceRefresh = 0;
    }
    ++s_Key.idsSinceRefresh;
    return s_Key.key++;
}

void RefIdGenerator::SetThreadForcesSequentialIds(bool forced)
{
    t_ForceSequential = forced;
}

bool RefIdGenerator::ThreadForcesSequentialIds()
{
    return t_ForceSequential;
}
