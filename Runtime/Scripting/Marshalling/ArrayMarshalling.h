#pragma once
// Managed arrays and lists to native containers and back.
//
// In: an array of elements bit-identical to the native ones is not copied: the native container is
// a borrowed view of the managed elements (native code that writes in place writes into the managed
// array; growing the container copies first). Other elements are converted one by one into a
// container that reserves the full length once. A null or empty array gives an empty container.
//
// Out: a new managed array of exactly the container's size (never null), copied byte for byte or
// converted element by element; engine objects become their wrappers.
//
// Out arrays (ArrayOutMarshaller): converted in as above before the call, copied back into the
// managed array after it, never beyond either length.
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace Marshalling
{
template <typename Managed>
Managed* ArrayElements(ScriptingArrayPtr array)
{
    return static_cast<Managed*>(scripting_array_element_ptr(array, 0, sizeof(Managed)));
}

template <typename Managed, typename Native, bool NeedsConversion>
struct ContainerFromArray
{
    static void Marshal(dynamic_array<Native>& out, ScriptingArrayPtr array, ScriptingExceptionPtr* exception)
    {
        const uint32_t length = scripting_array_length_safe(array);
        if (length == 0)
            return;
        if constexpr (!NeedsConversion)
        {
            static_assert(sizeof(Managed) == sizeof(Native), "a borrowed view needs elements of one layout");
            Native* elements = reinterpret_cast<Native*>(ArrayElements<Managed>(array));
            out.assign_external(elements, elements + length);
        }
        else
        {
            out.reserve(out.size() + length);
            const Managed* elements = ArrayElements<Managed>(array);
            for (uint32_t i = 0; i < length; ++i)
            {
                out.emplace_back();
                Converter<Managed, Native>::Marshal(out.back(), elements[i], exception);
            }
        }
    }
};

// Engine objects as native pointers: as many as `ids` has, each the pointer cached in the wrapper of
// the same index (null for a null element or a wrapper without native object).
template <typename T>
void MoveToContainer(dynamic_array<T*>& out, const dynamic_array<PPtr<T>>& ids, ScriptingArrayPtr array)
{
    out.reserve(ids.size());
    const uint32_t length = scripting_array_length_safe(array);
    const OxlenObjectArrayElement<T>* elements =
        length != 0 ? ArrayElements<OxlenObjectArrayElement<T>>(array) : nullptr;
    for (size_t i = 0; i < ids.size(); ++i)
        out.push_back(i < length ? CachedObjectOfType<T>(elements[i].reference) : nullptr);
}

// The backing array and item count of a managed generic list; false for a null list.
bool GetListItems(ScriptingObjectPtr list, ScriptingArrayPtr& items, int32_t& count);

// The first count elements of a managed generic list of bit-identical elements; a null list leaves
// `out` unchanged.
template <typename Element>
void MarshalList(dynamic_array<Element>& out, ScriptingObjectPtr list)
{
    ScriptingArrayPtr items;
    int32_t count = 0;
    if (!GetListItems(list, items, count))
        return;
    const uint32_t available = scripting_array_length_safe(items);
    const size_t copied = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), available);
    out.resize_uninitialized(copied);
    if (copied != 0)
        std::memcpy(out.data(), ArrayElements<Element>(items), copied * sizeof(Element));
}

// An array argument that native code reads.
template <typename Managed, typename Native, bool NeedsConversion>
class ArrayMarshaller
{
public:
    ArrayMarshaller() : m_Native(kMemTempAlloc) {}
    ArrayMarshaller(const ArrayMarshaller&) = delete;
    ArrayMarshaller& operator=(const ArrayMarshaller&) = delete;

    void Marshal(ScriptingArrayPtr array, ScriptingExceptionPtr* exception)
    {
        StoreReference(m_Array, array);
        ContainerFromArray<Managed, Native, NeedsConversion>::Marshal(m_Native, array, exception);
    }
    void Marshal(ScriptingBackendNativeArrayPtrOpaque* array, ScriptingExceptionPtr* exception)
    {
        Marshal(ScriptingArrayPtr(array), exception);
    }

    operator dynamic_array<Native>&() { return m_Native; }
    dynamic_array<Native>& GetArray() { return m_Native; }
    ScriptingArrayPtr GetManagedArray() const { return m_Array; }

private:
    ScriptingArrayPtr m_Array;
    dynamic_array<Native> m_Native;
};

template <typename Managed, typename Native>
struct IsOxlenObjectElement : std::false_type
{
};
template <typename T, typename Native>
struct IsOxlenObjectElement<OxlenObjectArrayElement<T>, Native> : std::true_type
{
};

// An array that native code fills; written back into the managed array when the marshaller goes.
template <typename Managed, typename Native, bool NeedsConversion>
class ArrayOutMarshaller
{
public:
    ArrayOutMarshaller() : m_Native(kMemTempAlloc) {}
    ~ArrayOutMarshaller() { WriteBack(); }
    ArrayOutMarshaller(const ArrayOutMarshaller&) = delete;
    ArrayOutMarshaller& operator=(const ArrayOutMarshaller&) = delete;

    // Before the call; with an exception pending afterwards the native array stays empty.
    void Marshal(const ScriptingArrayPtr* argument, ScriptingExceptionPtr* exception)
    {
        const ScriptingArrayPtr array = argument != nullptr ? *argument : ScriptingArrayPtr();
        StoreReference(m_Array, array);
        m_Inner.Marshal(array, exception);
        if (exception == nullptr || !exception->IsSet())
            m_Native = std::move(m_Inner.GetArray());
    }

    operator dynamic_array<Native>&() { return m_Native; }
    dynamic_array<Native>& GetArray() { return m_Native; }

private:
    void WriteBack()
    {
        const size_t n = m_Native.size();
        const size_t m = scripting_array_length_safe(m_Array);
        const size_t count = std::min(n, m);
        if constexpr (IsOxlenObjectElement<Managed, Native>::value)
        {
            if (n == 0 && m == 0)
                return;
            Managed* elements = ArrayElements<Managed>(m_Array);
            for (size_t i = 0; i < count; ++i)
                Converter<Managed, Native>::Unmarshal(elements[i], m_Native[i]);
            for (size_t i = n; i < m; ++i)
                StoreReference(elements[i].reference, ScriptingObjectPtr());
        }
        else
        {
            if (n == 0 || m == 0)
                return;
            Managed* elements = ArrayElements<Managed>(m_Array);
            if (static_cast<void*>(m_Native.data()) == static_cast<void*>(elements))
                return;
            if constexpr (!NeedsConversion)
                std::memcpy(static_cast<void*>(elements), m_Native.data(), count * sizeof(Managed));
            else
            {
                for (size_t i = 0; i < count; ++i)
                    Converter<Managed, Native>::Unmarshal(elements[i], m_Native[i]);
            }
        }
    }

    dynamic_array<Native> m_Native;
    ScriptingArrayPtr m_Array;
    ArrayMarshaller<Managed, Native, NeedsConversion> m_Inner;
};

// Native containers to managed arrays.
template <typename Managed, typename Native, bool NeedsConversion>
struct ArrayUnmarshaller
{
    // A new managed array of exactly the container's size; empty, not null, for an empty one.
    template <typename Container>
    static ScriptingArrayPtr UnmarshalArray(const Container& container)
    {
        const size_t count = std::size(container);
        ScriptingArrayPtr array = scripting_array_new(ManagedClassOf<Managed>::Get(), sizeof(Managed), count);
        UnmarshalArray(array, container);
        return array;
    }

    // Into an existing managed array, never beyond its length.
    template <typename Container>
    static void UnmarshalArray(ScriptingArrayPtr target, const Container& container)
    {
        const size_t count = std::min<size_t>(std::size(container), scripting_array_length_safe(target));
        if (count == 0)
            return;
        Managed* elements = ArrayElements<Managed>(target);
        if constexpr (!NeedsConversion)
        {
            static_assert(sizeof(Managed) == sizeof(Native), "a byte copy needs elements of one layout");
            std::memcpy(static_cast<void*>(elements), std::data(container), count * sizeof(Managed));
        }
        else
        {
            size_t i = 0;
            for (const Native& element : container)
            {
                if (i == count)
                    break;
                Converter<Managed, Native>::Unmarshal(elements[i++], element);
            }
        }
    }
};

// Engine objects: the managed array of their wrappers, built at construction.
template <typename T, typename Native, bool NeedsConversion>
struct ArrayUnmarshaller<OxlenObjectArrayElement<T>, Native, NeedsConversion>
{
    explicit ArrayUnmarshaller(const dynamic_array<PPtr<T>>& objects) { Build(objects); }
    explicit ArrayUnmarshaller(const dynamic_array<T*>& objects) { Build(objects); }
    explicit ArrayUnmarshaller(const std::vector<T*>& objects) { Build(objects); }
    ArrayUnmarshaller(const ArrayUnmarshaller&) = delete;
    ArrayUnmarshaller& operator=(const ArrayUnmarshaller&) = delete;

    operator ScriptingArrayPtr() const { return m_Array; }

    template <typename Container>
    static ScriptingArrayPtr UnmarshalArray(const Container& container)
    {
        ArrayUnmarshaller result(container);
        return result;
    }

private:
    static ScriptingObjectPtr Wrapper(const PPtr<T>& object) { return WrapperOf(object); }
    static ScriptingObjectPtr Wrapper(T* object) { return Scripting::ScriptingWrapperFor(object); }

    template <typename Container>
    void Build(const Container& objects)
    {
        StoreReference(m_Array, scripting_array_new(ManagedClassOf<OxlenObjectArrayElement<T>>::Get(), sizeof(void*),
                                                    objects.size()));
        int index = 0;
        for (const auto& object : objects)
            Scripting::SetScriptingArrayObjectElementImpl(m_Array, index++, Wrapper(object));
    }

    ScriptingArrayPtr m_Array;
};
} // namespace Marshalling
