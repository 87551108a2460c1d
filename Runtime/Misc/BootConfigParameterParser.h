#pragma once
// Conversions between one boot configuration value text and an option's type. Parse gives the
// default for a text that does not convert; Format writes a value as text, snprintf style.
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
    static bool Parse(const char* text, bool defaultValue);
    static int Format(bool value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<int>
{
    static int Parse(const char* text, int defaultValue);
    static int Format(int value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<unsigned int>
{
    static unsigned int Parse(const char* text, unsigned int defaultValue);
    static int Format(unsigned int value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<long long>
{
    static long long Parse(const char* text, long long defaultValue);
    static int Format(long long value, char* buffer, size_t capacity);
};

template <>
struct ParameterParser<unsigned long long>
{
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
    static PlayerConnectionInitiateMode Parse(const char* text, PlayerConnectionInitiateMode defaultValue);
    static int Format(PlayerConnectionInitiateMode value, char* buffer, size_t capacity);
};
} // namespace BootConfig
