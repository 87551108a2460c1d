#pragma once
// fixed_ringbuffer_base<T>: a single-producer single-consumer ring whose capacity (any count) is
// chosen at construction; the elements live in a dynamic_array under the buffer's label. One
// thread calls the write operations, one other the read operations. fixed_ringbuffer<T> adds the
// queue operations (push_back, pop_front, ...).
#include <cstddef>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/QueueRingbufferMixin.h"
#include "Runtime/Utilities/RingbufferPositions.h"

template <typename T>
class fixed_ringbuffer_base
{
public:
    typedef T value_type;

    fixed_ringbuffer_base(size_t capacity, const MemLabelId& label) : m_Elements(capacity, label) {}
    fixed_ringbuffer_base(const fixed_ringbuffer_base&) = delete;
    fixed_ringbuffer_base& operator=(const fixed_ringbuffer_base&) = delete;

    // Producer: free slots contiguous from the returned pointer; `count` in: wanted, out: granted.
    T* write_ptr(size_t& count) { return m_Elements.data() + m_Positions.write_slot(count, m_Elements.size()); }
    // Producer: publishes n written elements.
    void write_commit(size_t n) { m_Positions.commit_write(n); }
    // Consumer: stored elements contiguous from the returned pointer.
    T* read_ptr(size_t& count) { return m_Elements.data() + m_Positions.read_slot(count, m_Elements.size()); }
    // Consumer: frees n read slots.
    void read_commit(size_t n) { m_Positions.commit_read(n); }

    size_t size() const { return m_Positions.size(); }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return m_Elements.size(); }

private:
    ringbuffer_detail::ring_positions m_Positions;
    alignas(ringbuffer_detail::kCacheLineSize) dynamic_array<T> m_Elements;
};

template <typename T>
using fixed_ringbuffer = queue_ringbuffer_mixin<fixed_ringbuffer_base<T>>;
