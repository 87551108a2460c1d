#include "Runtime/Jobs/Internal/UjobWork.h"

#include <algorithm>

#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobExecute.h"
#include "Runtime/Jobs/Internal/UjobLaneAllocator.h"
#include "Runtime/Jobs/Internal/UjobMarkers.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A worker that finds nothing searches again this many times, with a pause between searches
// (lane_pause), before it sleeps: work often follows within microseconds, and waking a sleeper costs
// both threads a system call.
constexpr int kSearchesBeforeSleep = 64;
// Empty searches in a row answered by a spin of 1, 2, 4 processor pauses; later ones yield.
constexpr int kSpinRoundsBeforeYield = 3;

void Run(ujob_control_t* control, ujob_lane_t* lane, const ujob_claim& claim)
{
    ujob_execute_job(control, lane, ujob_handle_index(claim.handle), claim.handle, claim.participant);
}

// Wakes idle workers for what is left in the own ring, then runs the popped job.
void RunPopped(ujob_control_t* control, ujob_lane_t* lane, const ujob_claim& claim)
{
    lane_wake_buddies(control, lane, ring_distance(lane->ring));
    Run(control, lane, claim);
}

// A lane that was not marked asleep and has its word changed cannot mark itself asleep on the word
// it read before its search, so it searches again and finds the new work: only a lane marked
// asleep (or whose word changed meanwhile) needs the semaphore, which costs a system call.
void WakeLane(ujob_lane_t& target, uint32_t waker)
{
    uint32_t word = target.wakeWord.load();
    if (target.wakeWord.compare_exchange_strong(word, wake_word_woken_by(word, waker)) && !wake_word_is_asleep(word))
        return;
    lane_signal(target);
}

// Visits every other lane once, starting at the lane that woke this one (or the next lane when
// nobody did); a successful steal elsewhere than at the start is remembered for the next search.
bool Steal(ujob_control_t* control, ujob_lane_t* lane, uint32_t word, ujob_claim& claim)
{
    const uint32_t own = lane->laneIndex;
    const uint32_t laneCount = static_cast<uint32_t>(control->laneCount);
    const uint32_t start = (wake_word_is_asleep(word) ? own + 1 : wake_word_lane(word)) % laneCount;
    bool first = true;
    for (uint32_t step = 0; step < laneCount; ++step)
    {
        const uint32_t victim = (start + step) % laneCount;
        if (victim == own)
            continue;
        if (try_dequeue(control, control->lanes[victim].ring, claim))
        {
            if (!first)
            {
                uint32_t expected = word;
                lane->wakeWord.compare_exchange_strong(expected, wake_word_with_lane(word, victim));
            }
            return true;
        }
        first = false;
    }
    return false;
}

// Marks the lane asleep unless somebody woke it since `word` was read, and sleeps when its ring
// is still empty.
void Sleep(ujob_control_t* control, ujob_lane_t* lane, uint32_t word)
{
    uint32_t expected = word;
    if (!lane->wakeWord.compare_exchange_strong(expected, wake_word_asleep(word)))
        return;
    if (lane->ring.front.load() != lane->ring.publishedBack.load())
        return;
    const uint64_t bit = lane->laneIndex != 0 ? 1ull << lane->laneIndex : 0;
    control->idleLanes.fetch_or(bit);
    {
        ProfilerMarkerScope idle(gUjobIdleMarker);
        lane_wait(*lane);
    }
    // A waker that went through the wake word left the bit set: this worker is busy again.
    control->idleLanes.fetch_and(~bit);
}
} // namespace

bool lane_guts(ujob_control_t* control, ujob_lane_t* lane, bool sleepAllowed, bool stealAllowed)
{
    ujob_claim claim;
    int searches = 0;
    // Read once before the searches and not during them: a waker's exchange then finds the line
    // where it left it, and the sleep below still fails if anybody woke the lane since.
    uint32_t word = lane->wakeWord.load();
    for (;;)
    {
        if (try_dequeue_front(control, lane->ring, claim))
        {
            RunPopped(control, lane, claim);
            return true;
        }

        const bool shutDown = control->shutDown.load(std::memory_order_relaxed) != 0;
        const bool mayLookElsewhere =
            stealAllowed && !shutDown && control->activeWorkers.load(std::memory_order_relaxed) > 0;
        // A worker that may not steal (no worker active) still sleeps instead of spinning.
        if (!mayLookElsewhere && !(sleepAllowed && !shutDown))
        {
            lane_wake_buddies(control, lane, ring_distance(lane->ring));
            return false;
        }

        if (mayLookElsewhere && Steal(control, lane, word, claim))
        {
            lane_wake_buddies(control, lane, 1);
            Run(control, lane, claim);
            return true;
        }
        if (!sleepAllowed)
        {
            lane_wake_buddies(control, lane, ring_distance(lane->ring));
            return false;
        }
        if (mayLookElsewhere && searches < kSearchesBeforeSleep)
        {
            lane_pause(searches++);
            continue;
        }
        searches = 0;
        Sleep(control, lane, word);
        word = lane->wakeWord.load();
        if (try_dequeue_front(control, lane->ring, claim))
        {
            RunPopped(control, lane, claim);
            return true;
        }
    }
}

void lane_pause(int round)
{
    // Past the first few rounds the thread gives its processor away: on a busy machine a spinning
    // thread would otherwise keep the thread that schedules, or one that has claimed a job, off
    // the processor it needs.
    if (round >= kSpinRoundsBeforeYield)
    {
        CurrentThread::Yield();
        return;
    }
    const int pauses = 1 << round;
    for (int i = 0; i < pauses; ++i)
        Thread::YieldProcessor();
}

void lane_wake_buddies(ujob_control_t* control, ujob_lane_t* lane, uint32_t n)
{
    const int32_t active = control->activeWorkers.load(std::memory_order_relaxed);
    const uint32_t wakes = std::min(static_cast<uint32_t>(std::max(active, 0)), n);
    for (uint32_t i = 0; i < wakes; ++i)
    {
        uint64_t idle = control->idleLanes.load(std::memory_order_relaxed);
        do
        {
            if (idle == 0)
                return;
        } while (!control->idleLanes.compare_exchange_weak(idle, idle & (idle - 1)));
        WakeLane(control->lanes[__builtin_ctzll(idle)], lane->laneIndex);
    }
}

void wake_or_exhaust_lane(ujob_control_t* control, ujob_lane_t* lane)
{
    if (control->activeWorkers.load(std::memory_order_relaxed) == 0)
    {
        ujob_exhaust_all_ready_jobs(control, lane);
        return;
    }
    if (lane->isWorker)
    {
        lane_wake_buddies(control, lane, 1);
        return;
    }
    // Lane 0 and the spare lanes wake a sleeping worker, else the first one.
    ujob_lane_t* target = &control->lanes[1];
    for (int32_t i = 1; i <= control->maximumWorkers; ++i)
    {
        if (wake_word_is_asleep(control->lanes[i].wakeWord.load(std::memory_order_relaxed)))
        {
            target = &control->lanes[i];
            break;
        }
    }
    WakeLane(*target, lane->laneIndex);
}

void ujob_exhaust_all_ready_jobs(ujob_control_t* control, ujob_lane_t* lane)
{
    if (lane->exhausting)
        return;
    lane->exhausting = 1;
    ujob_claim claim;
    while (try_dequeue(control, lane->ring, claim))
        Run(control, lane, claim);
    lane->exhausting = 0;
}

void ujob_run_lane0_ready_jobs(ujob_control_t* control)
{
    lane_allocator laneScope(control);
    ujob_lane_t* lane = laneScope.lane();
    ujob_lane_t* lane0 = &control->lanes[0];
    if (lane == lane0)
    {
        ujob_exhaust_all_ready_jobs(control, lane0);
        return;
    }
    // Taken from lane 0 as a thief; what they queue goes into the caller's own lane.
    ujob_claim claim;
    while (try_dequeue(control, lane0->ring, claim))
    {
        Run(control, lane, claim);
        ujob_exhaust_all_ready_jobs(control, lane);
    }
}
