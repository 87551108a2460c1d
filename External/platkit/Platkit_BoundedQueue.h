#pragma once
// A bounded multi-producer multi-consumer lock-free queue (library-internal). Each element sits
// in a 64-byte cell with a sequence word: the cell of position p is free while its sequence is
// p and full while it is p + 1; popping hands it to the next lap as p + capacity. Positions and
// sequences are 64-bit, so they never wrap in practice, whatever the capacity.
#include <atomic>
#include <cstdint>
#include <new>

#include "External/platkit/Platkit_InternalMemory.h"
#include "External/platkit/Platkit_Thread.h"

namespace OxlenClassic
{
template <typename T>
class Platkit_BoundedQueue
{
public:
    // A capacity of 0 gives a queue that is always full and always empty.
    explicit Platkit_BoundedQueue(uint32_t capacity) : m_Capacity(capacity)
    {
        if (capacity == 0)
            return;
        m_Cells = static_cast<Cell*>(Platkit_Internal_Memory_AlignedAllocate(sizeof(Cell) * capacity, kLineSize));
        for (uint32_t i = 0; i < capacity; ++i)
            new (&m_Cells[i]) Cell{T{}, {i}};
    }

    ~Platkit_BoundedQueue()
    {
        if (m_Cells != nullptr)
            Platkit_Internal_Memory_AlignedFree(m_Cells);
    }

    Platkit_BoundedQueue(const Platkit_BoundedQueue&) = delete;
    Platkit_BoundedQueue& operator=(const Platkit_BoundedQueue&) = delete;

    [[nodiscard]] bool TryPush(const T& value)
    {
        if (m_Capacity == 0)
            return false;
        uint64_t position = m_Producer.position.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = m_Cells[position % m_Capacity];
            const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
            if (sequence == position)
            {
                if (m_Producer.position.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position)
                return false; // Full: the cell still holds the previous lap's element.
            else
                position = m_Producer.position.load(std::memory_order_relaxed);
        }
    }

    // Callers keep the queue from filling for long (the free-request counter), so waiting is short.
    void Push(const T& value)
    {
        while (!TryPush(value))
            Platkit_Thread_YieldExecution();
    }

    [[nodiscard]] bool TryPop(T& value)
    {
        if (m_Capacity == 0)
            return false;
        uint64_t position = m_Consumer.position.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = m_Cells[position % m_Capacity];
            const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
            if (sequence == position + 1)
            {
                if (m_Consumer.position.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    cell.sequence.store(position + m_Capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position + 1)
                return false; // Empty: the cell's element is not written yet.
            else
                position = m_Consumer.position.load(std::memory_order_relaxed);
        }
    }

    // True when an element is ready at the consumer position.
    bool HasElement() const
    {
        if (m_Capacity == 0)
            return false;
        const uint64_t position = m_Consumer.position.load(std::memory_order_acquire);
        return m_Cells[position % m_Capacity].sequence.load(std::memory_order_acquire) == position + 1;
    }

private:
    static constexpr size_t kLineSize = 64;

    struct alignas(kLineSize) Cell
    {
        T value;
        std::atomic<uint64_t> sequence;
    };

    struct alignas(kLineSize) Position
    {
        std::atomic<uint64_t> position{0};
    };

    Position m_Producer;
    Position m_Consumer;
    Cell* m_Cells = nullptr;
    uint32_t m_Capacity;
};
} // namespace OxlenClassic
