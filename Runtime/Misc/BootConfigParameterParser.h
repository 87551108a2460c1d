#pragma once
// Conversions between one boot configuration value text and an option's type. TryParse reads a
// text that is exactly one value of the type and refuses any other (false, the value untouched);
// Parse gives the default for a text that TryParse refuses; Format writes a value as text, snprintf
// style. kExpected says in words what TryParse takes, for the message that reports a refused text.
#include "Runtime/Network/PlayerConnectionInitiateMode.h"

#include <cstddef>

namespace BootConfig
{
template <typename T>
struct ParameterParser;

// Null and empty texts read as true, so a key given without a value switches its option on.
template <>
struct ParameterParser<bool>
{
    static constexpr const char* kExpected = "true, yes, 1, on, false, no, 0 or off";
    static bool TryParse(const char* text, bool& value);
    static bool Parse(const char* text, bool defaultValue);
    static int Format(bool value, char* buffer, size_t capacity);
};

// Numbers are decimal, optionally signed ("-" only where the type has negative values) and
// surrounded by white space, and must fit the type; a null or empty text is no number.
template <>
struct ParameterParser<int>
{
    static constexpr const char* kExpected = "a whole number from -2147483648 to 2147483647";
    static bool TryParse(const char* text, int& value);
    static int Parse(const char* text, int defaultValue);
    static int Format(int value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<unsigned int>
{
    static constexpr const char* kExpected = "a whole number from 0 to 4294967295";
    static bool TryParse(const char* text, unsigned int& value);
    static unsigned int Parse(const char* text, unsigned int defaultValue);
    static int Format(unsigned int value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<long long>
{
    static constexpr const char* kExpected = "a whole number from -9223372036854775808 to 9223372036854775807";
    static bool TryParse(const char* text, long long& value);
    static long long Parse(const char* text, long long defaultValue);
    static int Format(long long value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<unsigned long long>
{
    static constexpr const char* kExpected = "a whole number from 0 to 18446744073709551615";
    static bool TryParse(const char* text, unsigned long long& value);
    static unsigned long long Parse(const char* text, unsigned long long defaultValue);
    static int Format(unsigned long long value, char* buffer, size_t capacity);
};

// The text itself: null for a key that has no value at the index read, whatever the default.
template <>
struct ParameterParser<const char*>
{
    static const char* Parse(const char* text, const char* defaultValue);
    static int Format(const char* value, char* buffer, size_t capacity);
};

// The names "None", "Connect" and "Listen", in any letter case.
template <>
struct ParameterParser<PlayerConnectionInitiateMode>
{
    static constexpr const char* kExpected = "None, Connect or Listen";
    static bool TryParse(const char* text, PlayerConnectionInitiateMode& value);
    static PlayerConnectionInitiateMode Parse(const char* text, PlayerConnectionInitiateMode defaultValue);
    static int Format(PlayerConnectionInitiateMode value, char* buffer, size_t capacity);
};
} // namespace BootConfig
