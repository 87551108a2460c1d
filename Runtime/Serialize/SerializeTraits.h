#pragma once
// SerializeTraits<T>: how every transfer visitor transfers a value of T, and the type name that
// type trees give it (GetTypeString). A type with a member Transfer is transferred through it and
// names itself with a static GetTypeString; scalars are their bytes (TransferBasicData); strings,
// arrays and vectors go through the visitor's TransferSTLStyleArray, maps through
// TransferSTLStyleMap, and a pair is "first" then "second". References name their target class,
// which the visitors that need the name compose (GenerateTypeTreeTransfer). Included by the sources
// that define Transfer functions, not by headers.
#include <cstddef>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/DynamicArray.h"

template <class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Scalars are named by kind and size, not by the C++ spelling: int64_t is "SInt64" whether the
// platform calls it long or long long.
template <class T>
    requires std::is_arithmetic_v<T>
constexpr const char* BasicTypeString()
{
    constexpr bool isSigned = std::is_signed_v<T>;
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_floating_point_v<T>)
    {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8, "float or double");
        return sizeof(T) == 4 ? "float" : "double";
    }
    else if constexpr (sizeof(T) == 1)
        return isSigned ? "SInt8" : "UInt8";
    else if constexpr (sizeof(T) == 2)
        return isSigned ? "SInt16" : "UInt16";
    else if constexpr (sizeof(T) == 4)
        return isSigned ? "int" : "unsigned int";
    else
    {
        static_assert(sizeof(T) == 8, "integers of 1, 2, 4 or 8 bytes");
        return isSigned ? "SInt64" : "UInt64";
    }
}

template <class T>
    requires std::is_arithmetic_v<T>
struct SerializeTraits<T>
{
    static const char* GetTypeString() { return BasicTypeString<T>(); }

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

// Arrays of these are copied as one block; a bool is read through a check of its byte instead.
template <class T>
inline constexpr bool kIsBlockCopyable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The fewest bytes an element of T takes in a stream: a bound for counts read from data.
template <class T>
inline constexpr size_t kMinimumStreamedSize = std::is_arithmetic_v<T> ? sizeof(T) : 1;

// A string is its characters as an array, then alignment to 4.
template <class String>
struct SerializeTraitsForStringTypes
{
    static const char* GetTypeString() { return "string"; }

    template <class TransferFunction>
    static void Transfer(String& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaInternal);
        transfer.Align();
    }
};

template <>
struct SerializeTraits<core::string> : SerializeTraitsForStringTypes<core::string>
{
};

template <class Container>
struct SerializeTraitsForArrays
{
    static const char* GetTypeString() { return "vector"; }

    template <class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>> : SerializeTraitsForArrays<dynamic_array<T, Align>>
{
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> : SerializeTraitsForArrays<std::vector<T, Allocator>>
{
};

template <class Map>
struct SerializeTraitsForMaps
{
    static const char* GetTypeString() { return "map"; }

    template <class TransferFunction>
    static void Transfer(Map& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : SerializeTraitsForMaps<std::map<Key, Value, Compare, Allocator>>
{
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : SerializeTraitsForMaps<std::multimap<Key, Value, Compare, Allocator>>
{
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }

    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};
