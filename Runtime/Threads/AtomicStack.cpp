#include "Runtime/Threads/AtomicStack.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    atomicpair::Word top = atomicpair::Load(&m_Top);
    do
    {
        last->Link(atomicpair::Node(top));
    } while (!atomicpair::CompareExchange(&m_Top, top, atomicpair::Make(first, atomicpair::Counter(top) + 1)));
}

AtomicNode* AtomicStack::Pop()
{
    atomicpair::Word top = atomicpair::Load(&m_Top);
    while (AtomicNode* node = atomicpair::Node(top))
    {
        // The node may be popped and pushed elsewhere meanwhile: its link is then stale, but the
        // counter has moved on and the exchange fails.
        if (atomicpair::CompareExchange(&m_Top, top, atomicpair::Make(node->Next(), atomicpair::Counter(top) + 1)))
            return node;
    }
    return nullptr;
}

AtomicNode* AtomicStack::PopAll()
{
    atomicpair::Word top = atomicpair::Load(&m_Top);
    while (AtomicNode* node = atomicpair::Node(top))
    {
        if (atomicpair::CompareExchange(&m_Top, top, atomicpair::Make(nullptr, atomicpair::Counter(top) + 1)))
            return node;
    }
    return nullptr;
}

bool AtomicStack::IsEmpty()
{
    return atomicpair::Node(atomicpair::Load(&m_Top)) == nullptr;
}

AtomicStack* CreateAtomicStack()
{
    void* memory = OXLEN_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), alignof(AtomicStack));
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    OXLEN_FREE(kMemThread, stack);
}
