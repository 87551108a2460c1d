#pragma once
// JSONSerializeTraits<T>: the JSON visitors' own form of a type, used instead of its SerializeTraits
// when one is defined here: a C string (written only), DateTime as its ISO 8601 text and Hash128 as
// {"serializedVersion": "2", "Hash": 32 hexadecimal digits}, whose version 1, sixteen members
// "bytes[0]" to "bytes[15]", is read too.
class DateTime;
class JSONRead;
class JSONWrite;
struct Hash128;

template <class T>
struct JSONSerializeTraits
{
    static constexpr bool kDefined = false;
};

template <>
struct JSONSerializeTraits<const char*>
{
    static constexpr bool kDefined = true;
    static const char* GetTypeString() { return "string"; }
    static void Transfer(const char* const& text, JSONWrite& transfer);
};

template <>
struct JSONSerializeTraits<DateTime>
{
    static constexpr bool kDefined = true;
    static const char* GetTypeString() { return "DateTime"; }
    // "2016-03-07T17:05:28Z"; sub-second ticks as up to seven digits after a point, trailing zeros
    // dropped.
    static void Transfer(DateTime& data, JSONWrite& transfer);
    // A missing fraction, time or date part reads as zero (day and month as 1); a value that is not
    // a string leaves the date as it was.
    static void Transfer(DateTime& data, JSONRead& transfer);
};

template <>
struct JSONSerializeTraits<Hash128>
{
    static constexpr bool kDefined = true;
    static const char* GetTypeString() { return "Hash128"; }
    static void Transfer(Hash128& data, JSONWrite& transfer);
    // A shorter "Hash" text leaves the missing bytes zero; a missing one leaves the hash as it was.
    static void Transfer(Hash128& data, JSONRead& transfer);
};
