#pragma once
// RefIdTimeSource: the state behind unique managed-reference ids. An id carries a fixed part hashed
// from the date (bits 40 to 62), the second within the month (bits 18 to 39) and a running count
// (bits 0 to 17); bit 63 stays clear, so ids are positive. The clock is read on the first id and
// then once every 1024 ids, and a reading only ever moves the next id forward, so ids increase
// strictly for the life of the source. A reading in the month of the fixed part in use keeps it;
// one in another month hashes a new part, adopted only when it moves the ids forward. Each hash
// takes the next seed, so two fixed parts made by one source differ in seed.
//
// One source serves the whole process (RefIdGenerator::NewRefId). The loading thread and the main
// thread both make ids while they serialize, so NewRefId is locked.
#include <cstdint>

#include "Runtime/Threads/Mutex.h"

// A local calendar date and time of day.
struct RefIdClockReading
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

class RefIdTimeSource
{
public:
    typedef RefIdClockReading (*ReadClockFunction)();

    static constexpr int32_t kFirstSeed = 0x1ED6F7EA;
    static constexpr int32_t kIdsPerClockReading = 1024;

    explicit RefIdTimeSource(ReadClockFunction readClock, int32_t firstSeed = kFirstSeed);
    RefIdTimeSource(const RefIdTimeSource&) = delete;
    RefIdTimeSource& operator=(const RefIdTimeSource&) = delete;

    int64_t NewRefId();

    // The 23-bit hash of "year-month-day" in bits 40 to 62. A hash below 9 is taken again with the
    // next seed. Advances the seed once per hash taken. Not locked: NewRefId calls it under its lock.
    int64_t GenerateFixedPart(int year, int month, int day);

private:
    Mutex m_Mutex;
    ReadClockFunction m_ReadClock;
    uint64_t m_NextKey = 0;
    // Ids left before the clock is read again.
    int32_t m_UpdateCounter = 0;
    // year x 12 + month of the fixed part in use.
    int32_t m_InitYearMonth = 0;
    int32_t m_CurrentSeed;
};
