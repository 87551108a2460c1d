#include "Runtime/Jobs/Internal/UjobLane.h"

#include <new>

using namespace OxlenClassic;

namespace
{
// Without a waiter the count saturates: from here it drops back to kSaturatedCount.
constexpr int32_t kSaturationThreshold = 131071;
constexpr int32_t kSaturatedCount = 65535;
} // namespace

void lane_init(ujob_lane_t& lane, uint16_t index, bool isWorker)
{
    // Value-initialised: an empty ring, wake word 0, semaphore count 0.
    new (&lane) ujob_lane_t();
    lane.laneIndex = index;
    lane.isWorker = isWorker ? 1 : 0;
    lane.semaphore = Platkit_SystemSemaphore_CreateInplace(lane.semaphoreStorage);
}

void lane_destroy(ujob_lane_t& lane)
{
    Platkit_SystemSemaphore_FreeInplace(lane.semaphore);
    lane.~ujob_lane_t();
}

void lane_signal(ujob_lane_t& lane)
{
    const int32_t previous = lane.semaphoreCount.fetch_add(1);
    if (previous < 0)
    {
        Platkit_SystemSemaphore_Release(lane.semaphore, 1);
        return;
    }
    if (previous >= kSaturationThreshold)
    {
        int32_t current = lane.semaphoreCount.load();
        while (current >= kSaturationThreshold && !lane.semaphoreCount.compare_exchange_weak(current, kSaturatedCount))
        {
        }
    }
}

void lane_wait(ujob_lane_t& lane)
{
    if (lane.semaphoreCount.fetch_sub(1) > 0)
        return;
    Platkit_SystemSemaphore_Acquire(lane.semaphore);
}
