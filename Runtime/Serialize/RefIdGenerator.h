#pragma once
// RefIdGenerator: the source of the reference ids of a managed-reference registry. Sequential ids
// count up from a start value; time-based ids come from one process-wide key built from the date
// and time, so that ids stay unique across registries and grow from one run to the next. Ids are
// positive and strictly increasing. A generator is used by one thread at a time; the process-wide
// key is locked.
#include <cstdint>

enum RefIdGenerationMode : uint32_t
{
    kRefIdTimeBased = 0,
    kRefIdSequential = 1,
};

class RefIdGenerator
{
public:
    // Sequential mode is forced while the calling thread asks for sequential ids.
    void Reset(uint32_t mode, uint32_t start);
    int64_t NewId();

    uint32_t GetMode() const { return m_Mode; }

    // The calling thread's switch: while set, every Reset on this thread picks sequential mode (for
    // output that must not depend on the time).
    static void SetThreadForcesSequentialIds(bool forced);
    static bool ThreadForcesSequentialIds();

private:
    uint32_t m_Mode = kRefIdTimeBased;
    uint32_t m_Next = 0;
};
