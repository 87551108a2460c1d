#include "Runtime/Serialize/RefIdGenerator.h"

#include "Runtime/Serialize/RefIdTimeSource.h"
#include "Runtime/Utilities/DateTime.h"

namespace
{
thread_local bool t_ForceSequential = false;

RefIdClockReading ReadCurrentDateAndTime()
{
    RefIdClockReading now;
    int ticks;
    GetCurrentTimeAsDateTime().ToComponents(now.year, now.month, now.day, now.hour, now.minute, now.second, ticks);
    return now;
}
} // namespace

void RefIdGenerator::Reset(GenerationMode mode, uint32_t first)
{
    m_Mode = t_ForceSequential ? kRefIdSequential : mode;
    m_NextSequentialId = first;
}

int64_t RefIdGenerator::NewId()
{
    if (m_Mode == kRefIdSequential)
        return m_NextSequentialId++;
    return NewRefId();
}

int64_t RefIdGenerator::NewRefId()
{
    static RefIdTimeSource s_Source(&ReadCurrentDateAndTime);
    return s_Source.NewRefId();
}

void RefIdGenerator::SetThreadForcesSequentialIds(bool forced)
{
    t_ForceSequential = forced;
}

bool RefIdGenerator::ThreadForcesSequentialIds()
{
    return t_ForceSequential;
}
