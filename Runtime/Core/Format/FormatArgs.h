#pragma once
// The typed argument list of the composite formatter: one 8-byte slot per argument and a static
// record per argument-type list naming each argument's value formatter and runtime type record.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Containers/String.h"

namespace core
{
// Holds the value itself for small types and a pointer to the caller's object for the others.
typedef uint64_t FormatArgSlot;

// Appends the text of the value found through slot to out.
typedef void (*FormatArgFormatterFunction)(core::string& out, core::basic_string_ref<char> format,
                                           const FormatArgSlot* slot);

struct FormatArgTypeInfo
{
    FormatArgFormatterFunction formatter;
    // TypeContainer<T>::rtti of the argument's type T.
    const Oxlen::Type* type;
};

struct FormatArgTypeInfosRecord
{
    int32_t count;
    // Bit i is set when argument i is a NamedFormatArg.
    uint32_t namedMask;
    const FormatArgTypeInfo* entries;
};

struct NamedFormatArg;

struct FormatArgs
{
    const FormatArgTypeInfosRecord* info;
    const FormatArgSlot* values;

    int Count() const { return info->count; }
    bool HasNamedArguments() const { return info->namedMask != 0; }
    // Null when argument i is not named.
    const NamedFormatArg* GetAsNamedArgument(int i) const;
    const FormatArgSlot* GetValue(int i) const { return &values[i]; }
    // A named argument reports the type of the value it wraps.
    const Oxlen::Type* GetType(int i) const;
};

template <typename T, bool byValue>
struct FormatArgMapTypeHelperBase
{
    static_assert(!byValue || (sizeof(T) <= sizeof(FormatArgSlot) && std::is_trivially_copyable_v<T>));

    static FormatArgSlot ToSlot(const T& value)
    {
        FormatArgSlot slot = 0;
        if constexpr (byValue)
            memcpy(&slot, &value, sizeof(T));
        else
        {
            const T* pointer = &value;
            memcpy(&slot, &pointer, sizeof(pointer));
        }
        return slot;
    }

    static void FormatArgFormatter(core::string& out, core::basic_string_ref<char> format, const FormatArgSlot* slot)
    {
        if constexpr (byValue)
        {
            T value;
            memcpy(&value, slot, sizeof(T));
            FormatValueTo(out, value, format);
        }
        else
        {
            const T* pointer;
            memcpy(&pointer, slot, sizeof(pointer));
            FormatValueTo(out, *pointer, format);
        }
    }
};

// Maps each formattable type to its slot rule; a type without a specialisation cannot be passed.
template <typename T>
struct FormatArgMapTypeHelper;

#define OXLEN_FORMAT_ARG_BY_VALUE(T)                                                                                   \
    template <>                                                                                                        \
    struct FormatArgMapTypeHelper<T> : FormatArgMapTypeHelperBase<T, true>                                             \
    {                                                                                                                  \
    }
#define OXLEN_FORMAT_ARG_BY_POINTER(T)                                                                                 \
    template <>                                                                                                        \
    struct FormatArgMapTypeHelper<T> : FormatArgMapTypeHelperBase<T, false>                                            \
    {                                                                                                                  \
    }

// Character arrays and non-const character pointers are passed, and typed, as const char*.
template <typename T>
using FormatArgStoredType =
    std::conditional_t<std::is_same_v<std::decay_t<T>, char*>, const char*, std::remove_cv_t<std::decay_t<T>>>;

template <typename... Ts>
struct FormatArgTypeInfos
{
    static_assert(sizeof...(Ts) <= 32, "a format argument list holds at most 32 arguments");

    static constexpr uint32_t NamedMask()
    {
        uint32_t mask = 0;
        uint32_t bit = 1;
        ((mask |= std::is_same_v<Ts, NamedFormatArg> ? bit : 0u, bit <<= 1), ...);
        return mask;
    }

    // Constant-initialised, so complete before any code runs and never written afterwards.
    static constexpr FormatArgTypeInfo entries[sizeof...(Ts) + 1] = {
        {&FormatArgMapTypeHelper<Ts>::FormatArgFormatter, TypeOf<Ts>()}..., {nullptr, nullptr}};
    static constexpr FormatArgTypeInfosRecord info = {int32_t(sizeof...(Ts)), NamedMask(), entries};
};
} // namespace core
