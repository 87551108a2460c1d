#pragma once
// A lock-free FIFO of AtomicNodes for any number of enqueuing and dequeuing threads. The queue
// always holds one dummy node; payloads travel from node to node: Dequeue hands back the old
// dummy carrying the payload of the node that becomes the new dummy. Callers therefore keep
// everything they need in the three payload words, never in the node's identity.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicPair.h"

class alignas(64) AtomicQueue
{
public:
    // Allocates the first dummy node under `label`.
    explicit AtomicQueue(const MemLabelId& label);
    // Frees the node the tail points at: the dummy of an empty queue. Queued nodes belong to
    // their owners, who drain the queue first.
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    // Appends a node whose payload is already filled in.
    void Enqueue(AtomicNode* node);
    // A node carrying the oldest payload, or null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty();

private:
    friend struct AtomicQueueTestAccess;

    // {current dummy node, change counter}; alone on its cache line.
    atomicpair::Word m_Head;
    // The last node; changed only by atomic exchange.
    alignas(64) AtomicNode* m_Tail;
    MemLabelId m_Label;
};

static_assert(sizeof(AtomicQueue) == 128 && alignof(AtomicQueue) == 64, "two cache lines");

// The queue object (128 bytes aligned to 64) under `label`.
AtomicQueue* CreateAtomicQueue(const MemLabelId& label);
void DestroyAtomicQueue(AtomicQueue* queue, const MemLabelId& label);
