#include "Runtime/Utilities/HandleManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Utilities/BitSetUtility.h"

namespace
{
constexpr size_t kArrayAlignment = 16;

void* ReallocateArray(void* array, size_t bytes)
{
    if (bytes == 0)
    {
        OXLEN_FREE(kMemDefault, array);
        return nullptr;
    }
    return OXLEN_REALLOC_ALIGNED(kMemDefault, array, bytes, kArrayAlignment);
}

size_t BitSetBytes(int32_t capacity)
{
    return BitSetUtility::GetNumberOfBlocks(static_cast<size_t>(capacity)) * sizeof(uint32_t);
}
} // namespace

HandleManager::~HandleManager()
{
    while (!m_BitSets.empty())
        UnregisterBitSet(m_BitSets.back().bits);
    while (!m_PodArrays.empty())
        UnregisterPodArray(m_PodArrays.back().array);
}

int32_t HandleManager::Allocate()
{
    int32_t handle;
    if (m_FreeQueue.size() - m_FreeQueueReadIndex > m_ReuseDelay)
    {
        handle = TakeFreedHandle();
    }
    else
    {
        if (m_End == m_Capacity)
            Grow();
        handle = m_End++;
    }

    for (const BitSetRegistration& bitSet : m_BitSets)
    {
        BitSetUtility::SetBit(*bitSet.bits, handle, bitSet.initialValue);
        if (bitSet.initialValue)
            ++*bitSet.counter;
    }
    for (const PodArrayRegistration& pod : m_PodArrays)
        memcpy(static_cast<uint8_t*>(*pod.array) + size_t(handle) * pod.elementSize, pod.newValue, pod.elementSize);
    return handle;
}

int32_t HandleManager::TakeFreedHandle()
{
    if (m_ReuseDelay == 0)
    {
        const int32_t handle = m_FreeQueue.back();
        m_FreeQueue.pop_back();
        return handle;
    }

    const int32_t handle = m_FreeQueue[m_FreeQueueReadIndex++];
    // Compacting only once at least as many entries were consumed as remain keeps the moves
    // amortised constant per handle.
    const size_t remaining = m_FreeQueue.size() - m_FreeQueueReadIndex;
    if (m_FreeQueueReadIndex >= m_ReuseDelay && m_FreeQueueReadIndex >= remaining)
    {
        memmove(m_FreeQueue.data(), m_FreeQueue.data() + m_FreeQueueReadIndex, remaining * sizeof(int32_t));
        m_FreeQueue.resize_uninitialized(remaining);
        m_FreeQueueReadIndex = 0;
    }
    return handle;
}

void HandleManager::Grow()
{
    const int32_t newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    for (const BitSetRegistration& bitSet : m_BitSets)
        GrowBitSet(bitSet.bits, m_Capacity, newCapacity);
    for (const PodArrayRegistration& pod : m_PodArrays)
        *pod.array = ReallocateArray(*pod.array, size_t(newCapacity) * pod.elementSize);
    m_Capacity = newCapacity;
}

void HandleManager::Free(int32_t handle)
{
    // A handle outside the issued range would write past the registered arrays.
    const bool inRange = IsInValidHandleRange(handle);
    AssertMsg(inRange, "HandleManager::Free of a handle that was never allocated");
    if (!inRange)
        return;

    for (const BitSetRegistration& bitSet : m_BitSets)
    {
        if (BitSetUtility::IsBitSet(*bitSet.bits, handle))
            --*bitSet.counter;
        BitSetUtility::SetBit(*bitSet.bits, handle, false);
    }
    for (const PodArrayRegistration& pod : m_PodArrays)
        memcpy(static_cast<uint8_t*>(*pod.array) + size_t(handle) * pod.elementSize, pod.freedValue, pod.elementSize);
    m_FreeQueue.push_back(handle);
}

bool HandleManager::IsValidHandle(int32_t handle) const
{
    if (!IsInValidHandleRange(handle))
        return false;
    return std::find(m_FreeQueue.begin() + m_FreeQueueReadIndex, m_FreeQueue.end(), handle) == m_FreeQueue.end();
}

int32_t HandleManager::GetUsedHandleCount() const
{
    return m_End - static_cast<int32_t>(m_FreeQueue.size() - m_FreeQueueReadIndex);
}

void HandleManager::ClearHandles()
{
    m_FreeQueue.clear_dealloc();
    m_FreeQueueReadIndex = 0;
    m_End = 0;
}

void HandleManager::RegisterBitSet(uint32_t** bits, int32_t* counter, bool initialValue)
{
    int32_t* count = counter != nullptr ? counter : &m_DefaultCounter;
    m_BitSets.push_back(BitSetRegistration{bits, count, initialValue});
    *bits = nullptr;
    // A late registration gets an array for the current capacity at once, so that the next
    // Allocate has somewhere to write; handles issued before it read as clear.
    GrowBitSet(bits, 0, m_Capacity);
    if (counter != nullptr)
        *counter = 0;
}

void HandleManager::UnregisterBitSet(uint32_t** bits)
{
    for (BitSetRegistration& bitSet : m_BitSets)
    {
        if (bitSet.bits != bits)
            continue;
        OXLEN_FREE(kMemDefault, *bits);
        *bits = nullptr;
        bitSet = m_BitSets.back();
        m_BitSets.pop_back();
        return;
    }
}

void HandleManager::RegisterPodArray(uint32_t elementSize, void** array, const void* newValue, const void* freedValue)
{
    m_PodArrays.push_back(PodArrayRegistration{elementSize, array, newValue, freedValue});
    // As for bit sets: a late registration is sized at once, its existing elements zeroed.
    const size_t bytes = size_t(m_Capacity) * elementSize;
    *array = ReallocateArray(nullptr, bytes);
    if (*array != nullptr)
        memset(*array, 0, bytes);
}

void HandleManager::UnregisterPodArray(void** array)
{
    for (PodArrayRegistration& pod : m_PodArrays)
    {
        if (pod.array != array)
            continue;
        OXLEN_FREE(kMemDefault, *array);
        *array = nullptr;
        pod = m_PodArrays.back();
        m_PodArrays.pop_back();
        return;
    }
}

void HandleManager::GrowBitSet(uint32_t** bits, int32_t oldCapacity, int32_t newCapacity)
{
    const size_t oldBytes = BitSetBytes(oldCapacity);
    const size_t newBytes = BitSetBytes(newCapacity);
    if (oldBytes == newBytes)
        return;
    *bits = static_cast<uint32_t*>(ReallocateArray(*bits, newBytes));
    if (newBytes > oldBytes)
        memset(reinterpret_cast<uint8_t*>(*bits) + oldBytes, 0, newBytes - oldBytes);
}

void HandleManager::SetHandleArrayInvalid(int32_t* handles, size_t count)
{
    std::fill(handles, handles + count, kInvalidHandle);
}
