#pragma once
// The allocator behind the managed runtime's native-memory callbacks. Blocks of at most 4096 bytes
// come from a TLSF heap over 16 KiB pools, each pool released as soon as it is empty; larger
// blocks (and alignments a pool cannot hold) are labelled allocations of their own. A free tells
// the two apart without a header on pool blocks: pools sit on 16 KiB pages that an index of 1024
// buckets maps back to their pool. The runtime calls in from any of its threads: every operation
// serialises on one reentrant lock; the byte counts may be read without it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class NatrunMemoryWrapper
{
public:
    static constexpr size_t kLargeBlockThreshold = 4096;
    static constexpr size_t kPoolSize = 16 * 1024;
    static constexpr size_t kMinimumAlignment = 16;
    static constexpr size_t kPoolBucketCount = 1024;

    explicit NatrunMemoryWrapper(MemLabelId label);
    ~NatrunMemoryWrapper();
    NatrunMemoryWrapper(const NatrunMemoryWrapper&) = delete;
    NatrunMemoryWrapper& operator=(const NatrunMemoryWrapper&) = delete;

    // A size of 0 counts as 1 and an alignment below 16 as 16; null only when memory runs out.
    void* AllocateAligned(size_t size, size_t alignment);
    // Null is ignored.
    void Deallocate(void* pointer);
    // A null pointer allocates; a size of 0 frees and gives null. On failure the block stays valid.
    void* AlignedRealloc(void* pointer, size_t size, size_t alignment);

    // The TLSF control size plus 16 KiB per pool.
    uint64_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    // The requested sizes of the large blocks handed out.
    uint64_t GetLargeBytes() const { return m_LargeBytes.load(std::memory_order_relaxed); }
    // What the runtime's memory use is reported as.
    uint64_t GetAllocatedMemory() const { return GetLargeBytes() + GetReservedBytes(); }
    size_t GetPoolCount() const;

    // The index bucket of the pool holding an address.
    static uint32_t PoolBucket(uintptr_t address);

private:
    void* AllocateLocked(size_t size, size_t alignment);
    void DeallocateLocked(void* pointer);
    void* AllocateLarge(size_t size, size_t alignment);
    void FreeLarge(void* pointer);
    void* ReallocInPool(void* pointer, void* pool, size_t size, size_t alignment);
    // A block of the TLSF heap, or null when no pool has room.
    void* HeapAllocate(size_t size, size_t alignment);
    // The alignment to ask the heap for (see HeapRequest in the source).
    size_t HeapAlignment(size_t alignment) const;
    // The new pool, or null when the engine allocator has no 16 KiB left.
    void* AddMemory();
    void RemoveMemoryIfPoolIsEmpty(void* pool);
    // The pool holding the pointer, or null for a large block.
    void* FindPool(const void* pointer) const;

    void* m_ControlMemory = nullptr;
    void* m_Tlsf = nullptr;
    dynamic_array<void*> m_PoolIndex[kPoolBucketCount];
    mutable Mutex m_Mutex;
    std::atomic<uint64_t> m_LargeBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    MemLabelId m_Label;
    // True when the heap's plain search yields 16-aligned payloads (see HeapRequest).
    bool m_PlainSearchAligns = false;
};
