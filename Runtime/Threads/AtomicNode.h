#pragma once
// The node of the lock-free stack and queue: one link word, then three payload words that
// belong to the user. Nodes are recycled, never freed while a container may still read them.

class AtomicNode
{
    AtomicNode* m_Next;

public:
    // The payload: travels with the node through a stack; a queue copies it from node to node.
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&m_Next, __ATOMIC_ACQUIRE); }

    // Sets the link and returns the previous one. A stale reader may still look at the link of a
    // node that was just taken out of a container, hence the atomic accesses.
    AtomicNode* Link(AtomicNode* next)
    {
        AtomicNode* previous = __atomic_load_n(&m_Next, __ATOMIC_RELAXED);
        __atomic_store_n(&m_Next, next, __ATOMIC_RELEASE);
        return previous;
    }
};

static_assert(sizeof(AtomicNode) == 4 * sizeof(void*), "a link and three payload words");
