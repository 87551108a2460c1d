#pragma once
// Element construction for labelled containers. A type that has a constructor taking a trailing
// MemLabelId (core::string, dynamic_array, ...) is built with the container's label appended, so
// the memory it owns is allocated under the container's label; any other type is built from the
// arguments alone. Trivially copyable elements are copied and moved as bytes.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemLabel.h"

// True when T(args..., label) is the constructor to call. MemLabelId itself is excluded: its copy
// constructor would otherwise turn every default-constructed label into the container's label.
template <typename T, typename... Args>
inline constexpr bool kConstructsWithLabel =
    !std::is_same_v<std::remove_cv_t<T>, MemLabelId> && std::is_constructible_v<T, Args..., const MemLabelId&>;

template <typename T>
struct AutoLabelConstructor
{
    // One element built from `args` (and the label when T takes one).
    template <typename... Args>
    static T* construct(void* memory, const MemLabelId& label, Args&&... args)
    {
        if constexpr (kConstructsWithLabel<T, Args&&...>)
            return new (memory) T(std::forward<Args>(args)..., label);
        else
            return new (memory) T(std::forward<Args>(args)...);
    }

    // `count` default-initialised elements: plain types keep whatever bytes the memory holds.
    static T* construct_n(void* memory, size_t count, const MemLabelId& label)
    {
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
        {
            if constexpr (kConstructsWithLabel<T>)
                new (elements + i) T(label);
            else
                new (elements + i) T;
        }
        return elements;
    }

    // `count` elements built from the same `args`; with no arguments they are value-initialised
    // (plain types are zeroed).
    template <typename... Args>
    static T* construct_n_args(void* memory, size_t count, const MemLabelId& label, const Args&... args)
    {
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
        {
            if constexpr (kConstructsWithLabel<T, const Args&...>)
                new (elements + i) T(args..., label);
            else
                new (elements + i) T(args...);
        }
        return elements;
    }

    // Copies of [source, source + count) into raw memory that does not overlap the source.
    static T* construct_array(void* memory, size_t count, const T* source, const MemLabelId& label)
    {
        T* elements = static_cast<T*>(memory);
        if constexpr (std::is_trivially_copyable_v<T> && !kConstructsWithLabel<T, const T&>)
        {
            if (count != 0)
                memcpy(static_cast<void*>(elements), source, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                construct(elements + i, label, source[i]);
        }
        return elements;
    }

    // Elements moved from [source, source + count) into raw memory under `label`. A type that only
    // knows how to copy itself under a label (core::string) is copied; the source elements stay
    // alive and must still be destroyed by their owner.
    static T* move_construct_array(void* memory, size_t count, T* source, const MemLabelId& label)
    {
        T* elements = static_cast<T*>(memory);
        if constexpr (std::is_trivially_copyable_v<T> && !kConstructsWithLabel<T, T&&>)
        {
            if (count != 0)
                memcpy(static_cast<void*>(elements), source, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                construct(elements + i, label, std::move(source[i]));
        }
        return elements;
    }
};
