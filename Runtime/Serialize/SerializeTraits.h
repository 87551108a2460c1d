#pragma once
// SerializeTraits<T>: how every transfer visitor transfers a value of T. A type with a member
// Transfer is transferred through it; scalars are their bytes (TransferBasicData); strings, arrays
// and vectors go through the visitor's TransferSTLStyleArray, maps through TransferSTLStyleMap, and
// a pair is "first" then "second". Included by the sources that define Transfer functions, not by
// headers.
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
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
    requires std::is_arithmetic_v<T>
struct SerializeTraits<T>
{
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
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};
