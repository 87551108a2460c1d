#pragma once
// What one thread alone writes on the hot allocation paths: its memory-lock depth, its share of
// the per-label counters and its bucket-allocator caches and counts. The owner updates its fields
// with a load and a store (no read-modify-write, no shared cache line); other threads only read
// them: statistics are the sum over all records, the memory lock waits for every depth to drain.
//
// Records are never freed. A thread that ends flushes its caches and hands its record back; the
// next new thread takes it over with its counts, so sums over all records stay exact across
// thread exits. A thread whose record is gone (late in its exit) gets null from Get() and takes
// the shared atomic paths instead.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class AtomicNode;

// Cache-line aligned: one thread's hot fields never share a line with another thread's.
class alignas(64) AllocatorThreadState
{
public:
    // Bucket allocators that may use per-thread caches at once; others take the shared paths.
    static constexpr int kBucketSlots = 4;
    static constexpr int kMaxBuckets = 32;

    // A thread's part of one bucket allocator: free elements kept for its next allocations and
    // its counts, with the escrowed quotas that let it skip the peak checks (BucketAllocator.cpp).
    struct BucketSlot
    {
        struct Bucket
        {
            AtomicNode* cache = nullptr; // free elements linked through their third word
            int32_t cacheCount = 0;
            std::atomic<int64_t> used{0}; // elements taken minus elements released by this thread
            int64_t usedQuota = 0;
        };
        std::atomic<uint32_t> generation{0}; // the slot generation the fields below belong to
        std::atomic<int64_t> requestedBytes{0};
        int64_t requestedBytesQuota = 0;
        Bucket buckets[kMaxBuckets];
    };

    // The calling thread's record, taken on first use; null once the thread has handed it back.
    static AllocatorThreadState* Get()
    {
        AllocatorThreadState* state = t_State;
        return state > kReleased ? state : Acquire();
    }
    // Every record ever created, live or handed back; the list only grows.
    static AllocatorThreadState* First() { return s_First.load(std::memory_order_acquire); }
    AllocatorThreadState* Next() const { return m_Next; }

    // Owner-only update: other threads read the value, none writes it.
    static void Add(std::atomic<int64_t>& value, int64_t delta)
    {
        value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    std::atomic<int32_t> memoryLockDepth{0};
    std::atomic<int64_t> labelBytes[kMemLabelCount] = {};
    std::atomic<int64_t> labelCount[kMemLabelCount] = {};
    BucketSlot bucketSlots[kBucketSlots];

private:
    friend class AllocatorThreadStateOwner;

    static inline AllocatorThreadState* const kReleased = reinterpret_cast<AllocatorThreadState*>(1);

    static AllocatorThreadState* Acquire();
    static void Release();

    // Initial-exec: the library is linked by its host, never loaded late, so the slot is read
    // straight off the thread pointer.
    static constinit thread_local AllocatorThreadState* t_State __attribute__((tls_model("initial-exec")));
    static std::atomic<AllocatorThreadState*> s_First;

    AllocatorThreadState* m_Next = nullptr;
    std::atomic<bool> m_InUse{false};
};
