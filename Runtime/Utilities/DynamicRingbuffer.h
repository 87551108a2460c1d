#pragma once
// dynamic_ringbuffer_base<T>: a single-producer single-consumer ring that grows toward a maximum
// capacity as a chain of nodes. The producer writes into the newest node (the tail); when it is full
// and the total capacity is below the maximum, a node twice its size (at most the maximum) is linked
// after it. The consumer reads the oldest node (the head) and frees it once it is exhausted. The total
// may thus end above the maximum by less than one node. dynamic_ringbuffer<T> adds the queue
// operations (push_back, pop_front, ...).
//
// Only the producer links nodes and only the consumer frees them. size() and empty() walk the nodes
// and belong to the consumer; capacity() may be read from either thread.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/QueueRingbufferMixin.h"
#include "Runtime/Utilities/RingbufferPositions.h"

template <typename T>
class dynamic_ringbuffer_base
{
    // Three cache lines: read position, write position, then the elements and the link.
    struct alignas(ringbuffer_detail::kCacheLineSize) node
    {
        node(size_t capacity, const MemLabelId& label) : elements(capacity, label) {}

        ringbuffer_detail::ring_positions positions;
        alignas(ringbuffer_detail::kCacheLineSize) dynamic_array<T> elements;
        std::atomic<node*> next{nullptr};
    };

public:
    typedef T value_type;

    // A node needs at least one slot: a node of none could neither be written nor doubled.
    dynamic_ringbuffer_base(size_t initialCapacity, size_t maximumCapacity, const MemLabelId& label)
        : m_MaximumCapacity(maximumCapacity), m_Label(label)
    {
        node* first = create_node(std::max<size_t>(initialCapacity, 1));
        m_Head.store(first, std::memory_order_relaxed);
        m_Tail = first;
    }
    ~dynamic_ringbuffer_base()
    {
        node* n = m_Head.load(std::memory_order_relaxed);
        while (n != nullptr)
        {
            node* next = n->next.load(std::memory_order_relaxed);
            OXLEN_DELETE(n, m_Label);
            n = next;
        }
    }
    dynamic_ringbuffer_base(const dynamic_ringbuffer_base&) = delete;
    dynamic_ringbuffer_base& operator=(const dynamic_ringbuffer_base&) = delete;

    // Producer: free slots contiguous from the returned pointer; `count` in: wanted, out: granted.
    // A full tail grows the chain unless the total has reached the maximum (count 0 then).
    T* write_ptr(size_t& count)
    {
        const size_t wanted = count;
        node* tail = m_Tail;
        T* slots = write_slots(tail, count);
        if (count != 0 || wanted == 0 || m_TotalCapacity.load(std::memory_order_relaxed) >= m_MaximumCapacity)
            return slots;
        node* grown = create_node(std::min(m_MaximumCapacity, 2 * tail->elements.size()));
        // The old tail is complete: the consumer may leave it once it sees the link.
        tail->next.store(grown, std::memory_order_release);
        m_Tail = grown;
        count = wanted;
        return write_slots(grown, count);
    }
    // Producer: publishes n written elements.
    void write_commit(size_t n) { m_Tail->positions.commit_write(n); }

    // Consumer: stored elements contiguous from the returned pointer. An empty head with a successor
    // is looked at once more (the producer may have committed to it before linking the next node)
    // and then freed.
    T* read_ptr(size_t& count)
    {
        const size_t wanted = count;
        node* head = m_Head.load(std::memory_order_relaxed);
        T* slots = read_slots(head, count);
        while (count == 0 && wanted != 0)
        {
            node* next = head->next.load(std::memory_order_acquire);
            if (next == nullptr)
                break;
            count = wanted;
            slots = read_slots(head, count);
            if (count != 0)
                break;
            m_Head.store(next, std::memory_order_relaxed);
            m_TotalCapacity.fetch_sub(head->elements.size(), std::memory_order_relaxed);
            OXLEN_DELETE(head, m_Label);
            head = next;
            count = wanted;
            slots = read_slots(head, count);
        }
        return slots;
    }
    // Consumer: frees n read slots.
    void read_commit(size_t n) { m_Head.load(std::memory_order_relaxed)->positions.commit_read(n); }

    size_t size() const
    {
        size_t stored = 0;
        for (const node* n = m_Head.load(std::memory_order_relaxed); n != nullptr;
             n = n->next.load(std::memory_order_acquire))
            stored += n->positions.size();
        return stored;
    }
    bool empty() const { return size() == 0; }
    // The sum of the live nodes' capacities.
    size_t capacity() const { return m_TotalCapacity.load(std::memory_order_relaxed); }

private:
    node* create_node(size_t capacity)
    {
        node* n = OXLEN_NEW(node, m_Label)(capacity, m_Label);
        m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
        return n;
    }
    static T* write_slots(node* n, size_t& count)
    {
        return n->elements.data() + n->positions.write_slot(count, n->elements.size());
    }
    static T* read_slots(node* n, size_t& count)
    {
        return n->elements.data() + n->positions.read_slot(count, n->elements.size());
    }

    std::atomic<node*> m_Head{nullptr};
    node* m_Tail = nullptr;
    const size_t m_MaximumCapacity;
    std::atomic<size_t> m_TotalCapacity{0};
    MemLabelId m_Label;
};

template <typename T>
using dynamic_ringbuffer = queue_ringbuffer_mixin<dynamic_ringbuffer_base<T>>;
