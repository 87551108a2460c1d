#pragma once
// blocking_ringbuffer_mixin<Base>: makes the producer wait for space and the consumer for data.
// write_ptr and read_ptr wait once when they would grant nothing and then look again; the count may
// still be 0 afterwards (a release, or a wake-up left over from an earlier commit), so callers loop.
// Requests for zero elements never wait. Each commit signals the other side; both semaphores are
// capped at one pending signal, so many quick commits do not pile up wake-ups.
//
// release_blocked_threads(true) wakes both sides and keeps them from waiting again until it is
// called with false: the way to stop a thread blocked on the buffer.
#include <atomic>
#include <cstddef>

#include "Runtime/Threads/CappedSemaphore.h"

template <typename Base>
class blocking_ringbuffer_mixin : public Base
{
public:
    typedef typename Base::value_type value_type;
    // The non-waiting operations, for the queue operations that never wait.
    typedef Base storage_type;

    using Base::Base;

    value_type* write_ptr(size_t& count)
    {
        const size_t wanted = count;
        value_type* slots = Base::write_ptr(count);
        if (count == 0 && wanted != 0 && !m_Released.load(std::memory_order_acquire))
        {
            m_SpaceAvailable.WaitForSignal();
            count = wanted;
            slots = Base::write_ptr(count);
        }
        return slots;
    }
    void write_commit(size_t n)
    {
        Base::write_commit(n);
        m_DataAvailable.Signal();
    }

    value_type* read_ptr(size_t& count)
    {
        const size_t wanted = count;
        value_type* slots = Base::read_ptr(count);
        if (count == 0 && wanted != 0 && !m_Released.load(std::memory_order_acquire))
        {
            m_DataAvailable.WaitForSignal();
            count = wanted;
            slots = Base::read_ptr(count);
        }
        return slots;
    }
    void read_commit(size_t n)
    {
        Base::read_commit(n);
        m_SpaceAvailable.Signal();
    }

    void release_blocked_threads(bool released)
    {
        m_Released.store(released, std::memory_order_release);
        m_DataAvailable.Signal();
        m_SpaceAvailable.Signal();
    }

private:
    std::atomic<bool> m_Released{false};
    CappedSemaphore m_DataAvailable{1};
    CappedSemaphore m_SpaceAvailable{1};
};
