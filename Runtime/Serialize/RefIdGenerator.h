#pragma once
// RefIdGenerator: the source of the reference ids of one managed-reference registry. Sequential ids
// count up from a start value; unique ids come from the process-wide time-based source
// (RefIdTimeSource), so that ids of different registries, and of different runs, do not meet. A
// generator is used by one thread at a time; the process-wide source is locked.
#include <cstdint>

class RefIdGenerator
{
public:
    enum GenerationMode : int32_t
    {
        kRefIdTimeBased = 0,
        kRefIdSequential = 1,
    };

    // Sequential mode is forced while the calling thread asks for sequential ids.
    void Reset(GenerationMode mode, uint32_t first);
    int64_t NewId();
    GenerationMode GetMode() const { return m_Mode; }

    // The next id of the process-wide time-based source.
    static int64_t NewRefId();

    // The calling thread's switch: while set, every Reset on this thread picks sequential mode (for
    // output that must not depend on the time).
    static void SetThreadForcesSequentialIds(bool forced);
    static bool ThreadForcesSequentialIds();

private:
    GenerationMode m_Mode = kRefIdTimeBased;
    uint32_t m_NextSequentialId = 0;
};
