#include "External/platkit/Platkit_IntrusiveQueue.h"

namespace OxlenClassic
{
Platkit_IntrusiveQueue::Platkit_IntrusiveQueue()
{
    Platkit_CappedSemaphore_CreateInplace(&m_Lock, 1);
    Platkit_CappedSemaphore_Release(&m_Lock, 1);
}

Platkit_IntrusiveQueue::~Platkit_IntrusiveQueue()
{
    Platkit_SystemSemaphore_FreeInplace(m_Lock.handle);
}

void Platkit_IntrusiveQueue::Push(Platkit_IntrusiveQueue_Node* node)
{
    Platkit_IntrusiveQueue_Node* top = m_Pushed.load(std::memory_order_relaxed);
    do
        node->next = top;
    while (!m_Pushed.compare_exchange_weak(top, node, std::memory_order_release, std::memory_order_relaxed));
}

Platkit_IntrusiveQueue_Node* Platkit_IntrusiveQueue::Pop()
{
    Platkit_CappedSemaphore_Acquire(&m_Lock);
    if (m_Head == nullptr)
    {
        // The stack holds the newest node first: reverse it into the list.
        Platkit_IntrusiveQueue_Node* node = m_Pushed.exchange(nullptr, std::memory_order_acquire);
        while (node != nullptr)
        {
            Platkit_IntrusiveQueue_Node* next = node->next;
            node->next = m_Head;
            m_Head = node;
            node = next;
        }
    }
    Platkit_IntrusiveQueue_Node* first = m_Head;
    if (first != nullptr)
    {
        m_Head = first->next;
    }
    Platkit_CappedSemaphore_Release(&m_Lock, 1);
    return first;
}
} // namespace OxlenClassic
