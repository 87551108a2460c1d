#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<EndOfFrameCallbacks> s_EndOfFrameCallbacks(kMemThreadId);
}

EndOfFrameCallbacks::EndOfFrameCallbacks()
{
    m_Queues[0] = CreateAtomicQueue(kMemThread);
    m_Queues[1] = CreateAtomicQueue(kMemThread);
}

EndOfFrameCallbacks::~EndOfFrameCallbacks()
{
    Drain();
    Drain();
    DestroyAtomicQueue(m_Queues[0], kMemThread);
    DestroyAtomicQueue(m_Queues[1], kMemThread);
}

EndOfFrameCallbacks& EndOfFrameCallbacks::Get()
{
    return s_EndOfFrameCallbacks.Get();
}

void EndOfFrameCallbacks::Enqueue(EndOfFrameCallback* callback, bool nextFrame)
{
    Get().Push(callback, nextFrame);
}

void EndOfFrameCallbacks::DequeAll()
{
    Get().Drain();
}

void EndOfFrameCallbacks::Push(EndOfFrameCallback* callback, bool nextFrame)
{
    // Dequeue hands back other nodes than these (the queue's dummies travel), so every node is a
    // plain block of the queue's label.
    AtomicNode* node = new (OXLEN_MALLOC(kMemThread, sizeof(AtomicNode))) AtomicNode();
    node->data[0] = callback;
    const int current = m_Current.load(std::memory_order_relaxed);
    m_Queues[nextFrame ? 1 - current : current]->Enqueue(node);
}

void EndOfFrameCallbacks::Drain()
{
    AtomicQueue* queue = m_Queues[m_Current.load(std::memory_order_relaxed)];
    // A callback queued for this frame while the queue drains still runs in this drain.
    while (AtomicNode* node = queue->Dequeue())
    {
        EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->data[0]);
        OXLEN_FREE(kMemThread, node);
        callback->Invoke();
    }
    m_Current.store(1 - m_Current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
