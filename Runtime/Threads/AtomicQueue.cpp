#include "Runtime/Threads/AtomicQueue.h"

#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"

AtomicQueue::AtomicQueue(const MemLabelId& label) : m_Label(label)
{
    static_assert(offsetof(AtomicQueue, m_Head) == 0, "the head starts the first cache line");
    static_assert(offsetof(AtomicQueue, m_Tail) == 64, "the tail starts the second cache line");
    AtomicNode* dummy = new (OXLEN_MALLOC(m_Label, sizeof(AtomicNode))) AtomicNode();
    m_Head = atomicpair::Make(dummy, 0);
    m_Tail = dummy;
}

AtomicQueue::~AtomicQueue()
{
    OXLEN_FREE(m_Label, m_Tail);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    node->Link(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, node, __ATOMIC_ACQ_REL);
    // Publishes the payload: a dequeuer reads it after seeing this link.
    previous->Link(node);
}

AtomicNode* AtomicQueue::Dequeue()
{
    atomicpair::Word head = atomicpair::Load(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = atomicpair::Node(head);
        AtomicNode* next = dummy->Next();
        if (next == nullptr)
        {
            // A dummy taken out and enqueued again since the head was read has a fresh null
            // link: only an unchanged head proves the queue empty.
            const atomicpair::Word current = atomicpair::Load(&m_Head);
            if (current == head)
                return nullptr;
            head = current;
            continue;
        }
        // Read before the exchange: once it succeeds, another dequeuer may hand `next` out.
        // When it fails the words may be stale and are read again.
        void* payload[3];
        for (int i = 0; i < 3; ++i)
            payload[i] = __atomic_load_n(&next->data[i], __ATOMIC_RELAXED);
        if (atomicpair::CompareExchange(&m_Head, head, atomicpair::Make(next, atomicpair::Counter(head) + 1)))
        {
            dummy->data[0] = payload[0];
            dummy->data[1] = payload[1];
            dummy->data[2] = payload[2];
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty()
{
    return atomicpair::Node(atomicpair::Load(&m_Head))->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue(const MemLabelId& label)
{
    void* memory = OXLEN_MALLOC_ALIGNED(label, sizeof(AtomicQueue), alignof(AtomicQueue));
    return new (memory) AtomicQueue(label);
}

void DestroyAtomicQueue(AtomicQueue* queue, const MemLabelId& label)
{
    if (queue == nullptr)
        return;
    queue->~AtomicQueue();
    OXLEN_FREE(label, queue);
}
