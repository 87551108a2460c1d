#pragma once
// The allocator behind the managed runtime's native-memory callbacks. Blocks above 4096 bytes are
// separate labelled allocations with a two-word header (raw pointer, size); smaller ones come from
// a TLSF heap over 16 KB pools added on demand, all freed with the wrapper. The runtime calls it
// from any of its threads: every operation serialises on the wrapper's own lock.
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

    explicit NatrunMemoryWrapper(MemLabelId label);
    ~NatrunMemoryWrapper();
    NatrunMemoryWrapper(const NatrunMemoryWrapper&) = delete;
    NatrunMemoryWrapper& operator=(const NatrunMemoryWrapper&) = delete;

    // A size of 0 counts as 1 and an alignment below 16 as 16; null only when memory runs out.
    void* AllocateAligned(size_t size, size_t alignment);
    // Null is ignored.
    void Deallocate(void* pointer);
    // A null pointer allocates; a size of 0 frees and gives null.
    void* AlignedRealloc(void* pointer, size_t size, size_t alignment);

    // Pool bytes, the heap's control block included.
    uint64_t GetPoolBytes() const { return m_PoolBytes; }
    uint64_t GetLargeBlockBytes() const { return m_LargeBlockBytes; }

private:
    struct Pool
    {
        char* memory;
        size_t size;
    };

    void* AllocateLocked(size_t size, size_t alignment);
    void DeallocateLocked(void* pointer);
    void* AllocateSmall(size_t size, size_t alignment);
    void* AllocateLarge(size_t size, size_t alignment);
    bool AddPool();
    bool IsInPool(const void* pointer) const;
    // The usable size of a block this wrapper handed out.
    size_t BlockSize(void* pointer) const;

    MemLabelId m_Label;
    Mutex m_Mutex;
    void* m_ControlMemory = nullptr;
    void* m_Heap = nullptr;
    dynamic_array<Pool> m_Pools;
    uint64_t m_PoolBytes = 0;
    uint64_t m_LargeBlockBytes = 0;
};
