#pragma once
// Recycles objects of one type between threads without locks: released objects wait on a
// lock-free stack and are handed out again instead of being freed. A recycled object comes back
// exactly as it was released (it is not constructed again), so owners release whatever an object
// holds before Deallocate. The population only grows until CleanUp.
//
// T derives from AtomicNode: the object is its own stack node.
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

template <typename T>
class ConcurrentFreeList
{
    static_assert(std::is_base_of_v<AtomicNode, T>, "the object is its own stack node");

public:
    // Pre-fills the list with `count` new objects, each allocated under `label`.
    ConcurrentFreeList(int count, const MemLabelId& label) : m_Stack(CreateAtomicStack()), m_Label(label)
    {
        for (int i = 0; i < count; ++i)
            m_Stack->Push(Create());
    }
    ~ConcurrentFreeList() { CleanUp(); }
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    // Any thread.
    T* Allocate()
    {
        if (AtomicNode* node = m_Stack->Pop())
            return static_cast<T*>(node);
        return Create();
    }

    // Any thread. The object is neither destroyed nor freed.
    void Deallocate(T* object) { m_Stack->Push(object); }

    // Destroys and frees the objects on the list (objects still in use are not touched) and the
    // list's stack. Only while no other thread uses the list; a second call does nothing.
    void CleanUp()
    {
        if (m_Stack == nullptr)
            return;
        AtomicNode* node = m_Stack->PopAll();
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            T* object = static_cast<T*>(node);
            object->~T();
            OXLEN_FREE(m_Label, object);
            node = next;
        }
        DestroyAtomicStack(m_Stack);
        m_Stack = nullptr;
    }

private:
    T* Create()
    {
        constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;
        return new (OXLEN_MALLOC_ALIGNED(m_Label, sizeof(T), kAlignment)) T();
    }

    AtomicStack* m_Stack;
    MemLabelId m_Label;
};
