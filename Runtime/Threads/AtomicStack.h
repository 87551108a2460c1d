#pragma once
// A lock-free LIFO of AtomicNodes, safe for any number of pushing and popping threads. The top
// pointer and a change counter are exchanged together, which defeats the ABA problem as long as
// nodes are recycled rather than freed while other threads may still pop.
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicPair.h"

class alignas(64) AtomicStack
{
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node);
    // Pushes a chain already linked from `first` to `last`.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // The top node, or null when empty.
    AtomicNode* Pop();
    // The whole chain, top first, or null when empty; the stack is left empty.
    AtomicNode* PopAll();
    bool IsEmpty();

private:
    friend struct AtomicStackTestAccess;

    // {top node, change counter}; alone on its cache line.
    atomicpair::Word m_Top = 0;
};

static_assert(sizeof(AtomicStack) == 64 && alignof(AtomicStack) == 64, "one cache line");

// 64 bytes aligned to 64 under kMemThread.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
