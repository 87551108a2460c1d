#pragma once
// An unbounded first-in first-out list of caller-owned nodes (library-internal). Pushing is
// lock-free (one compare-and-swap onto a stack of new nodes). Popping moves that stack, in
// order, behind the nodes already taken and unlinks the first, under a short lock: popped
// nodes are freed at once, so a lock-free pop could read the link of a node another thread
// has just freed.
#include <atomic>

#include "External/platkit/Platkit_CappedSemaphore.h"

namespace OxlenClassic
{
struct Platkit_IntrusiveQueue_Node
{
    Platkit_IntrusiveQueue_Node* next;
};

class Platkit_IntrusiveQueue
{
public:
    Platkit_IntrusiveQueue();
    ~Platkit_IntrusiveQueue();
    Platkit_IntrusiveQueue(const Platkit_IntrusiveQueue&) = delete;
    Platkit_IntrusiveQueue& operator=(const Platkit_IntrusiveQueue&) = delete;

    void Push(Platkit_IntrusiveQueue_Node* node);
    // The oldest node, or null when the list is empty.
    Platkit_IntrusiveQueue_Node* Pop();

private:
    std::atomic<Platkit_IntrusiveQueue_Node*> m_Pushed{nullptr};
    // Taken from m_Pushed and not yet popped, oldest first; guarded by m_Lock.
    Platkit_IntrusiveQueue_Node* m_Head = nullptr;
    Platkit_CappedSemaphore m_Lock;
};
} // namespace OxlenClassic
