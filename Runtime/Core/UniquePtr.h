#pragma once
// core::unique_ptr: an owning pointer that remembers the label its object was allocated under,
// so that the memory goes back where it came from whoever releases it.
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace core
{
template <typename T>
class unique_ptr
{
public:
    unique_ptr() = default;
    // Takes ownership of an object allocated under `label`.
    unique_ptr(T* object, const MemLabelId& label) : m_Object(object), m_Label(label) {}

    unique_ptr(unique_ptr&& other) noexcept : m_Object(other.release()), m_Label(other.m_Label) {}
    // Owning through a base is only sound when the base destroys the whole object.
    template <typename U>
    requires(std::is_convertible_v<U*, T*>&& std::has_virtual_destructor_v<T>) unique_ptr(unique_ptr<U>&& other)
    noexcept : m_Label(other.get_memory_label()) { m_Object = other.release(); }

    unique_ptr& operator=(unique_ptr&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_Label = other.m_Label;
            m_Object = other.release();
        }
        return *this;
    }

    unique_ptr(const unique_ptr&) = delete;
    unique_ptr& operator=(const unique_ptr&) = delete;

    ~unique_ptr() { reset(); }

    // Destroys the object and frees its memory under the stored label; nothing when empty.
    void reset()
    {
        if (m_Object == nullptr)
            return;
        T* object = m_Object;
        m_Object = nullptr;
        void* block = block_of(object);
        object->~T();
        free_alloc_internal(block, m_Label, __FILE__, __LINE__);
    }

    // Gives up ownership without destroying anything.
    [[nodiscard]] T* release()
    {
        T* object = m_Object;
        m_Object = nullptr;
        return object;
    }

    T* get() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    const MemLabelId& get_memory_label() const { return m_Label; }

private:
    // A polymorphic object may sit inside its allocation at an offset from the base pointer.
    static void* block_of(T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return const_cast<void*>(dynamic_cast<const volatile void*>(object));
        else
            return const_cast<void*>(static_cast<const volatile void*>(object));
    }

    T* m_Object = nullptr;
    MemLabelId m_Label;
};
} // namespace core
