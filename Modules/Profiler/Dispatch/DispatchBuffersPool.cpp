#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"

#include <algorithm>
#include <new>

#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

namespace profiling
{
namespace
{
constexpr size_t kDataAlignment = 16;
// The record and its data are one block; the data starts on the next 16-byte boundary.
constexpr size_t kRecordSize = (sizeof(DispatchBuffer) + kDataAlignment - 1) & ~(kDataAlignment - 1);
} // namespace

DispatchBuffersPool::DispatchBuffersPool(const MemLabelId& label, size_t bufferSize, size_t maxUsedMemory)
    : m_FreeBuffers(CreateAtomicStack()), m_MaxUsedMemory(maxUsedMemory), m_BufferSize(bufferSize), m_Label(label)
{
}

DispatchBuffersPool::~DispatchBuffersPool()
{
    PurgeAvailableBuffers();
    DestroyAtomicStack(m_FreeBuffers);
}

DispatchBuffer* DispatchBuffersPool::PopBuffer(size_t size)
{
    if (size <= m_BufferSize)
    {
        if (DispatchBuffer* buffer = static_cast<DispatchBuffer*>(m_FreeBuffers->Pop()))
        {
            m_AvailableBytes.fetch_sub(buffer->GetCapacity(), std::memory_order_relaxed);
            buffer->Reset(buffer->GetCapacity());
            return buffer;
        }
    }
    else if (size > DispatchBuffer::kMaxCapacity)
    {
        return nullptr;
    }
    return CreateBuffer(std::max(size, m_BufferSize), true);
}

DispatchBuffer* DispatchBuffersPool::CreateBuffer(size_t size, bool checkThreshold)
{
    void* block = OXLEN_MALLOC_ALIGNED(m_Label, kRecordSize + size, kDataAlignment);
    DispatchBuffer* buffer = new (block) DispatchBuffer();
    buffer->bufferData = static_cast<uint8_t*>(block) + kRecordSize;
    buffer->Reset(uint32_t(size));
    const int64_t allocated = m_AllocatedBytes.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    if (checkThreshold && m_ThresholdCallback != nullptr && allocated > int64_t(GetMaxUsedMemorySize()) &&
        !m_ThresholdExceeded.exchange(true, std::memory_order_acq_rel))
        m_ThresholdCallback(true, m_ThresholdUserData);
    return buffer;
}

void DispatchBuffersPool::PushBuffer(DispatchBuffer* buffer)
{
    const int64_t limit = int64_t(GetMaxUsedMemorySize());
    if (GetAllocatedBytes() > limit)
    {
        FreeBuffer(buffer);
        return;
    }
    const int64_t available =
        m_AvailableBytes.fetch_add(buffer->GetCapacity(), std::memory_order_relaxed) + int64_t(buffer->GetCapacity());
    m_FreeBuffers->Push(buffer);
    bool exceeded = true;
    if (m_ThresholdCallback != nullptr && available >= limit / 2 &&
        m_ThresholdExceeded.compare_exchange_strong(exceeded, false, std::memory_order_acq_rel))
        m_ThresholdCallback(false, m_ThresholdUserData);
}

void DispatchBuffersPool::FreeBuffer(DispatchBuffer* buffer)
{
    m_AllocatedBytes.fetch_sub(buffer->GetCapacity(), std::memory_order_relaxed);
    buffer->~DispatchBuffer();
    OXLEN_FREE(m_Label, buffer);
}

void DispatchBuffersPool::DestroyBuffer(DispatchBuffer* buffer)
{
    m_AvailableBytes.fetch_sub(buffer->GetCapacity(), std::memory_order_relaxed);
    FreeBuffer(buffer);
}

void DispatchBuffersPool::PurgeAvailableBuffers()
{
    while (DispatchBuffer* buffer = static_cast<DispatchBuffer*>(m_FreeBuffers->Pop()))
        DestroyBuffer(buffer);
}

void DispatchBuffersPool::PreallocateBuffers()
{
    while (GetAllocatedBytes() < int64_t(GetMaxUsedMemorySize() / 4))
    {
        DispatchBuffer* buffer = CreateBuffer(m_BufferSize, false);
        m_AvailableBytes.fetch_add(int64_t(m_BufferSize), std::memory_order_relaxed);
        m_FreeBuffers->Push(buffer);
    }
}

void DispatchBuffersPool::SetMaxUsedMemorySize(size_t size)
{
    m_MaxUsedMemory.store(size, std::memory_order_relaxed);
    while (GetAllocatedBytes() > int64_t(size))
    {
        DispatchBuffer* buffer = static_cast<DispatchBuffer*>(m_FreeBuffers->Pop());
        if (buffer == nullptr)
            break;
        DestroyBuffer(buffer);
    }
}

void DispatchBuffersPool::SetOnUsedMemoryThresholdCallback(ThresholdCallback callback, void* userData)
{
    m_ThresholdCallback = callback;
    m_ThresholdUserData = userData;
}
} // namespace profiling
