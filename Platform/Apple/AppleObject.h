#pragma once
// The reference-counted objects the platform's interfaces hand over behind their untyped object
// references: strings, numbers, data, arrays, sets and dictionaries, bundles. Counts are atomic, so
// objects may be retained and released on any thread; the objects themselves are not locked.
#include <atomic>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace apple
{
enum class ObjectKind
{
    kString,
    kNumber,
    kData,
    kArray,
    kSet,
    kDictionary,
    kBundle,
};

class Object
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void Retain() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object with its last reference.
    void Release() const;
    int GetRetainCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    ObjectKind GetKind() const { return m_Kind; }
    // Value equality for strings, numbers, data and collections; identity for the rest.
    virtual bool IsEqual(const Object& other) const { return this == &other; }
    virtual size_t Hash() const;
    // A readable form, for logs.
    virtual std::string Description() const;

protected:
    explicit Object(ObjectKind kind) : m_Kind(kind) {}
    virtual ~Object() = default;

private:
    mutable std::atomic<int> m_RefCount{1};
    const ObjectKind m_Kind;
};

// Holds one reference. A new object arrives with its creation reference (Adopt); a borrowed
// pointer is retained on construction.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : m_Object(object)
    {
        if (m_Object != nullptr)
            m_Object->Retain();
    }
    Ref(const Ref& other) : Ref(other.m_Object) {}
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    // Up the class tree only; DynamicCast goes down.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()))
    {
    }
    ~Ref()
    {
        if (m_Object != nullptr)
            m_Object->Release();
    }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }

    // Takes over the creation reference of a new object.
    [[nodiscard]] static Ref Adopt(T* object)
    {
        Ref ref;
        ref.m_Object = object;
        return ref;
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};

// The object as T when it is of T's kind, else null.
template <typename T>
T* DynamicCast(const Object* object)
{
    return object != nullptr && object->GetKind() == T::kKind ? static_cast<T*>(const_cast<Object*>(object)) : nullptr;
}
} // namespace apple
