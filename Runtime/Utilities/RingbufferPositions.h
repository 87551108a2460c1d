#pragma once
// The two position counters of a single-producer single-consumer ring and the counts they imply.
// Each counter sits on a cache line of its own so that the producer and the consumer never write
// the same line. Positions only grow (64 bits never wrap in practice); the slot of a position is
// the position modulo the capacity, and write - read is the number of stored elements.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ringbuffer_detail
{
constexpr size_t kCacheLineSize = 64;

struct alignas(kCacheLineSize) position
{
    std::atomic<uint64_t> value{0};
};

struct ring_positions
{
    position read;
    position write;

    // Producer: on entry `count` is the number wanted, on return the number of free slots
    // contiguous from the returned slot (at most the request).
    size_t write_slot(size_t& count, size_t capacity) const
    {
        const uint64_t w = write.value.load(std::memory_order_relaxed);
        const uint64_t r = read.value.load(std::memory_order_acquire);
        if (capacity == 0)
        {
            count = 0;
            return 0;
        }
        const size_t slot = size_t(w % capacity);
        count = size_t(std::min<uint64_t>({count, capacity - slot, r + capacity - w}));
        return slot;
    }

    // Consumer: as write_slot, for stored elements.
    size_t read_slot(size_t& count, size_t capacity) const
    {
        const uint64_t r = read.value.load(std::memory_order_relaxed);
        const uint64_t w = write.value.load(std::memory_order_acquire);
        if (capacity == 0)
        {
            count = 0;
            return 0;
        }
        const size_t slot = size_t(r % capacity);
        count = size_t(std::min<uint64_t>({count, capacity - slot, w - r}));
        return slot;
    }

    // Each side alone moves its own position: a plain store publishes it (release: the elements
    // written or read before it are complete).
    void commit_write(size_t n)
    {
        write.value.store(write.value.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }
    void commit_read(size_t n)
    {
        read.value.store(read.value.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }

    // From either side: read is loaded first, so that the write position seen is never behind it.
    size_t size() const
    {
        const uint64_t r = read.value.load(std::memory_order_acquire);
        const uint64_t w = write.value.load(std::memory_order_acquire);
        return size_t(w - r);
    }
};
} // namespace ringbuffer_detail
