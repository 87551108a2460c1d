#include "Runtime/Serialize/RefIdTimeSource.h"

#include <xxhash.h>

#include <cstdio>

namespace
{
constexpr int kFixedPartShift = 40;
constexpr uint32_t kFixedPartMask = 0x7FFFFF;
constexpr uint64_t kFixedPartBits = ~((uint64_t(1) << kFixedPartShift) - 1);
constexpr int kSecondsShift = 18;
// Smaller hashes are taken again.
constexpr uint32_t kSmallestFixedPartHash = 9;
} // namespace

RefIdTimeSource::RefIdTimeSource(ReadClockFunction readClock, int32_t firstSeed)
    : m_ReadClock(readClock), m_CurrentSeed(firstSeed)
{
}

int64_t RefIdTimeSource::GenerateFixedPart(int year, int month, int day)
{
    char text[48];
    int length = std::snprintf(text, sizeof(text), "%d-%d-", year, month);
    length += std::snprintf(text + length, sizeof(text) - length, "%d", day);
    uint32_t hash;
    do
    {
        hash = XXH32(text, static_cast<size_t>(length), static_cast<uint32_t>(m_CurrentSeed)) & kFixedPartMask;
        ++m_CurrentSeed;
    } while (hash < kSmallestFixedPartHash);
    return static_cast<int64_t>(hash) << kFixedPartShift;
}

int64_t RefIdTimeSource::NewRefId()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_UpdateCounter-- < 2)
    {
        const RefIdClockReading now = m_ReadClock();
        const int32_t yearMonth = now.year * 12 + now.month;
        const uint64_t fixedPart = yearMonth == m_InitYearMonth
                                       ? m_NextKey & kFixedPartBits
                                       : static_cast<uint64_t>(GenerateFixedPart(now.year, now.month, now.day));
        const uint64_t secondOfMonth =
            static_cast<uint64_t>(now.day * 86400 + now.hour * 3600 + now.minute * 60 + now.second);
        const uint64_t candidate = fixedPart | (secondOfMonth << kSecondsShift);
        if (candidate > m_NextKey)
        {
            m_NextKey = candidate;
            m_InitYearMonth = yearMonth;
        }
        m_UpdateCounter = kIdsPerClockReading;
    }
    return static_cast<int64_t>(m_NextKey++);
}
