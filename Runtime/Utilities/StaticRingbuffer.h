#pragma once
// static_ringbuffer<T, N>: a single-producer single-consumer ring of N elements stored inline (N a
// power of two, so that a slot is one AND). One thread calls the write operations, one other the
// read operations; they meet only through the two positions. Elements are constructed with the
// buffer and assigned on writing.
//
//     size_t count = wanted;
//     T* slots = ring.write_ptr(count); // count: how many may be written from slots on
//     ... fill slots[0, count) ...
//     ring.write_commit(count);
#include <cstddef>

#include "Runtime/Utilities/RingbufferPositions.h"

template <typename T, size_t N>
class static_ringbuffer
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "static_ringbuffer capacity must be a power of two");

public:
    typedef T value_type;

    static_ringbuffer() = default;
    static_ringbuffer(const static_ringbuffer&) = delete;
    static_ringbuffer& operator=(const static_ringbuffer&) = delete;

    // Producer: free slots contiguous from the returned pointer; `count` in: wanted, out: granted.
    T* write_ptr(size_t& count) { return m_Elements + m_Positions.write_slot(count, N); }
    // Producer: publishes n written elements.
    void write_commit(size_t n) { m_Positions.commit_write(n); }
    // Consumer: stored elements contiguous from the returned pointer (always a valid address).
    T* read_ptr(size_t& count) { return m_Elements + m_Positions.read_slot(count, N); }
    // Consumer: frees n read slots.
    void read_commit(size_t n) { m_Positions.commit_read(n); }

    size_t size() const { return m_Positions.size(); }
    bool empty() const { return size() == 0; }
    static constexpr size_t capacity() { return N; }

private:
    ringbuffer_detail::ring_positions m_Positions;
    alignas(ringbuffer_detail::kCacheLineSize) T m_Elements[N];
};
