#pragma once
// One buffer of profiler data on its way from a serializer to the outputs. It is its own node in
// the pool's free stack; the dispatcher's queue carries it in a node of its own (queue nodes move
// their payload from node to node).
//
// The reference count is 1 while the producing serializer or the dispatcher holds the buffer; each
// output stream that keeps it for a later write adds one. Whoever drops the count to 0 gives the
// buffer back to the pool.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

namespace profiling
{
struct DispatchBuffer : AtomicNode
{
    // The capacity shares a 32-bit word with an 8-bit reference count: 24 bits of bytes.
    static constexpr size_t kMaxCapacity = 0x800000;

    uint8_t* bufferData;
    // Bytes of the finished block (header, payload and footer); 0 for a buffer released empty.
    uint32_t usedSize;
    // Capacity in bits 8-31, reference count in bits 0-7.
    std::atomic<uint32_t> capacityAndRefCount;

    uint32_t GetCapacity() const { return capacityAndRefCount.load(std::memory_order_relaxed) >> 8; }
    void Reset(uint32_t capacity)
    {
        usedSize = 0;
        capacityAndRefCount.store((capacity << 8) | 1, std::memory_order_relaxed);
    }
    void AddReference() { capacityAndRefCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this dropped the last reference.
    [[nodiscard]] bool RemoveReference()
    {
        return (capacityAndRefCount.fetch_sub(1, std::memory_order_acq_rel) & 0xFF) == 1;
    }
};
} // namespace profiling
