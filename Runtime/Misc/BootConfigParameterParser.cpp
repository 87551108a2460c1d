#include "Runtime/Misc/BootConfigParameterParser.h"

#include "Runtime/Misc/BootConfigStrings.h"
#include "Runtime/Utilities/StringParsing.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace BootConfig
{
namespace
{
template <typename T>
bool TryParseNumber(const char* text, T& value)
{
    return text != nullptr && TryParseInteger(text, value);
}

template <typename T>
T ParseOrDefault(const char* text, T defaultValue)
{
    T value = defaultValue;
    ParameterParser<T>::TryParse(text, value);
    return value;
}

constexpr const char* kModeNames[] = {"None", "Connect", "Listen"};
} // namespace

bool ParameterParser<bool>::TryParse(const char* text, bool& value)
{
    if (text == nullptr || text[0] == '\0')
    {
        value = true;
        return true;
    }
    for (const char* name : {"true", "yes", "1", "on"})
    {
        if (StrIEquals(text, name))
        {
            value = true;
            return true;
        }
    }
    for (const char* name : {"false", "no", "0", "off"})
    {
        if (StrIEquals(text, name))
        {
            value = false;
            return true;
        }
    }
    return false;
}

bool ParameterParser<bool>::Parse(const char* text, bool defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<bool>::Format(bool value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%s", value ? "true" : "false");
}

bool ParameterParser<int>::TryParse(const char* text, int& value)
{
    return TryParseNumber(text, value);
}

int ParameterParser<int>::Parse(const char* text, int defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<int>::Format(int value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%d", value);
}

bool ParameterParser<unsigned int>::TryParse(const char* text, unsigned int& value)
{
    return TryParseNumber(text, value);
}

unsigned int ParameterParser<unsigned int>::Parse(const char* text, unsigned int defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<unsigned int>::Format(unsigned int value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%u", value);
}

bool ParameterParser<long long>::TryParse(const char* text, long long& value)
{
    return TryParseNumber(text, value);
}

long long ParameterParser<long long>::Parse(const char* text, long long defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<long long>::Format(long long value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%lld", value);
}

bool ParameterParser<unsigned long long>::TryParse(const char* text, unsigned long long& value)
{
    return TryParseNumber(text, value);
}

unsigned long long ParameterParser<unsigned long long>::Parse(const char* text, unsigned long long defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<unsigned long long>::Format(unsigned long long value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%llu", value);
}

const char* ParameterParser<const char*>::Parse(const char* text, const char*)
{
    return text;
}

int ParameterParser<const char*>::Format(const char* value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%s", value != nullptr ? value : "");
}

bool ParameterParser<PlayerConnectionInitiateMode>::TryParse(const char* text, PlayerConnectionInitiateMode& value)
{
    if (text == nullptr)
        return false;
    for (int mode = 0; mode < static_cast<int>(std::size(kModeNames)); ++mode)
    {
        if (StrIEquals(text, kModeNames[mode]))
        {
            value = static_cast<PlayerConnectionInitiateMode>(mode);
            return true;
        }
    }
    return false;
}

PlayerConnectionInitiateMode
ParameterParser<PlayerConnectionInitiateMode>::Parse(const char* text, PlayerConnectionInitiateMode defaultValue)
{
    return ParseOrDefault(text, defaultValue);
}

int ParameterParser<PlayerConnectionInitiateMode>::Format(PlayerConnectionInitiateMode value, char* buffer,
                                                          size_t capacity)
{
    const int mode = static_cast<int>(value);
    if (mode >= 0 && mode < static_cast<int>(std::size(kModeNames)))
        return std::snprintf(buffer, capacity, "%s", kModeNames[mode]);
    return std::snprintf(buffer, capacity, "%d", mode);
}
} // namespace BootConfig
