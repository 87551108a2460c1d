#pragma once
// ThreadSharedObject<T>: the base of objects that several threads hold at once through references.
// The count starts at 1 for the creator; each holder adds one and releases it once, and the release
// that brings the count to 0 destroys the object and frees it under the label it was made with
// (OXLEN_NEW under the same label). T derives from ThreadSharedObject<T>.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

template <typename T>
class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(const MemLabelId& label) : m_Label(label), m_RefCount(1) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The object may be gone when this returns.
    void Release() const
    {
        // Acquire-release: the last holder sees every write the others made before releasing.
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        T* object = const_cast<T*>(static_cast<const T*>(this));
        const MemLabelId label = m_Label;
        void* block = BlockOf(object);
        object->~T();
        free_alloc_internal(block, label, __FILE__, __LINE__);
    }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

protected:
    ~ThreadSharedObject() = default;

private:
    // A polymorphic object may sit inside its allocation at an offset from T.
    static void* BlockOf(T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return const_cast<void*>(dynamic_cast<const volatile void*>(object));
        else
            return static_cast<void*>(object);
    }

    MemLabelId m_Label;
    mutable std::atomic<int32_t> m_RefCount;
};
