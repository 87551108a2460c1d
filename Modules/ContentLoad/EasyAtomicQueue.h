#pragma once
// A lock-free FIFO of pointers for any number of threads, over AtomicQueue with nodes recycled
// through a free list that several queues may share. The owner drains the queue before destroying
// it: queued nodes go back to the free list only when dequeued.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ConcurrentFreeList.h"

typedef ConcurrentFreeList<AtomicNode> AtomicNodeFreeList;

class EasyAtomicQueue
{
public:
    EasyAtomicQueue(AtomicNodeFreeList& freeList, const MemLabelId& label) : m_Queue(label), m_FreeList(freeList) {}
    EasyAtomicQueue(const EasyAtomicQueue&) = delete;
    EasyAtomicQueue& operator=(const EasyAtomicQueue&) = delete;

    void Enqueue(void* first, void* second = nullptr, void* third = nullptr)
    {
        AtomicNode* node = m_FreeList.Allocate();
        node->data[0] = first;
        node->data[1] = second;
        node->data[2] = third;
        m_Queue.Enqueue(node);
    }

    // The oldest entry's three words; false when the queue is empty.
    bool Dequeue(void*& first, void*& second, void*& third)
    {
        AtomicNode* node = m_Queue.Dequeue();
        if (node == nullptr)
            return false;
        first = node->data[0];
        second = node->data[1];
        third = node->data[2];
        m_FreeList.Deallocate(node);
        return true;
    }

    bool Dequeue(void*& first)
    {
        void* unused[2];
        return Dequeue(first, unused[0], unused[1]);
    }

    bool IsEmpty() { return m_Queue.IsEmpty(); }

private:
    AtomicQueue m_Queue;
    AtomicNodeFreeList& m_FreeList;
};
