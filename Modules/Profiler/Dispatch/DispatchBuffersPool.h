#pragma once
// Recycles the fixed-size buffers that profiler data travels in, through a lock-free stack, and
// watches the total they take against a limit. Crossing the limit while creating a buffer tells
// the owner (the profiler stops recording); once half the limit is free again it is told that the
// pressure is gone. Buffers returned while the pool is over its limit are freed, not kept.
//
// Pop, push and creation run on any thread; the limit and the callback are set by the owner.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class AtomicStack;

namespace profiling
{
struct DispatchBuffer;

class DispatchBuffersPool
{
public:
    typedef void (*ThresholdCallback)(bool exceeded, void* userData);

    DispatchBuffersPool(const MemLabelId& label, size_t bufferSize, size_t maxUsedMemory);
    ~DispatchBuffersPool();
    DispatchBuffersPool(const DispatchBuffersPool&) = delete;
    DispatchBuffersPool& operator=(const DispatchBuffersPool&) = delete;

    // A buffer of at least `size` bytes (reference count 1), or null for a request above
    // DispatchBuffer::kMaxCapacity that the default size does not cover.
    [[nodiscard]] DispatchBuffer* PopBuffer(size_t size);
    void PushBuffer(DispatchBuffer* buffer);
    // Frees every buffer waiting for reuse.
    void PurgeAvailableBuffers();
    // Fills the stack with default-size buffers until a quarter of the limit is allocated.
    void PreallocateBuffers();

    // Lowering the limit frees waiting buffers until the allocated total fits (or none are left).
    void SetMaxUsedMemorySize(size_t size);
    size_t GetMaxUsedMemorySize() const { return m_MaxUsedMemory.load(std::memory_order_relaxed); }
    void SetOnUsedMemoryThresholdCallback(ThresholdCallback callback, void* userData);

    size_t GetBufferSize() const { return m_BufferSize; }
    // Capacity of every buffer that exists, and of those waiting in the stack.
    int64_t GetAllocatedBytes() const { return m_AllocatedBytes.load(std::memory_order_relaxed); }
    int64_t GetAvailableBytes() const { return m_AvailableBytes.load(std::memory_order_relaxed); }

private:
    DispatchBuffer* CreateBuffer(size_t size, bool checkThreshold);
    // Frees a buffer counted in the allocated total only.
    void FreeBuffer(DispatchBuffer* buffer);
    // Frees a buffer taken from the stack: counted in both totals.
    void DestroyBuffer(DispatchBuffer* buffer);

    AtomicStack* m_FreeBuffers;
    // 64-bit although the limit is a 32-bit option: totals may pass 2 GiB before a stop lands.
    std::atomic<int64_t> m_AvailableBytes{0};
    std::atomic<int64_t> m_AllocatedBytes{0};
    std::atomic<uint64_t> m_MaxUsedMemory;
    size_t m_BufferSize;
    ThresholdCallback m_ThresholdCallback = nullptr;
    void* m_ThresholdUserData = nullptr;
    std::atomic<bool> m_ThresholdExceeded{false};
    MemLabelId m_Label;
};
} // namespace profiling
