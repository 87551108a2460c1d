#pragma once
// queue_ringbuffer_mixin<Base>: element-wise and range operations over any ring buffer of the family,
// plain or blocking. The producer pushes, the consumer pops and peeks.
//
// push_back and pop_front go through Base's write_ptr and read_ptr: over a blocking base they wait
// once when the buffer is full or empty, and fail when that wait ends without a slot or an element
// (released, or a stale wake-up). The range forms and the peeks never wait: they take what is there
// now, across the end of the storage when it wraps.
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "Runtime/Logging/Assert.h"

namespace ringbuffer_detail
{
// The non-waiting operations of a ring buffer: a blocking mixin names its base, others are their own.
template <typename Base, typename = void>
struct storage_of
{
    typedef Base type;
};
template <typename Base>
struct storage_of<Base, std::void_t<typename Base::storage_type>>
{
    typedef typename Base::storage_type type;
};
} // namespace ringbuffer_detail

template <typename Base>
class queue_ringbuffer_mixin : public Base
{
    typedef typename ringbuffer_detail::storage_of<Base>::type storage;

public:
    typedef typename Base::value_type value_type;

    using Base::Base;

    // Producer: false when no slot could be had; the buffer is then unchanged.
    [[nodiscard]] bool push_back(const value_type& value)
    {
        size_t count = 1;
        value_type* slot = Base::write_ptr(count);
        if (count == 0)
            return false;
        *slot = value;
        Base::write_commit(1);
        return true;
    }

    // Producer: writes the front of [first, last) that fits; returns how many elements.
    template <typename It>
    size_t push_range(It first, It last)
    {
        const size_t wanted = static_cast<size_t>(std::distance(first, last));
        size_t moved = 0;
        while (moved < wanted)
        {
            size_t count = wanted - moved;
            value_type* slots = this->storage::write_ptr(count);
            if (count == 0)
                break;
            for (size_t i = 0; i < count; ++i, ++first)
                slots[i] = *first;
            Base::write_commit(count);
            moved += count;
        }
        return moved;
    }

    // Consumer: moves the oldest element into `value`; false (value untouched) when there was none.
    [[nodiscard]] bool pop_front(value_type& value)
    {
        size_t count = 1;
        value_type* element = Base::read_ptr(count);
        if (count == 0)
            return false;
        value = *element;
        Base::read_commit(1);
        return true;
    }

    // Consumer: copies up to last - first of the oldest elements out and removes them; returns how
    // many. The target beyond that count is not touched.
    template <typename It>
    size_t pop_range(It first, It last)
    {
        const size_t wanted = static_cast<size_t>(std::distance(first, last));
        size_t moved = 0;
        while (moved < wanted)
        {
            size_t count = wanted - moved;
            value_type* elements = this->storage::read_ptr(count);
            if (count == 0)
                break;
            for (size_t i = 0; i < count; ++i, ++first)
                *first = elements[i];
            Base::read_commit(count);
            moved += count;
        }
        return moved;
    }

    // Consumer: removes up to n of the oldest elements without copying them; returns how many.
    size_t pop_range(size_t n)
    {
        size_t moved = 0;
        while (moved < n)
        {
            size_t count = n - moved;
            this->storage::read_ptr(count);
            if (count == 0)
                break;
            Base::read_commit(count);
            moved += count;
        }
        return moved;
    }

    // Consumer: the oldest element, or null when there is none.
    value_type* front_ptr()
    {
        size_t count = 1;
        value_type* element = this->storage::read_ptr(count);
        return count != 0 ? element : nullptr;
    }
    // Consumer: the oldest element; the buffer must not be empty.
    value_type& front()
    {
        size_t count = 1;
        value_type* element = this->storage::read_ptr(count);
        AssertMsg(count != 0, "queue_ringbuffer_mixin::front on an empty buffer");
        return *element;
    }
};
