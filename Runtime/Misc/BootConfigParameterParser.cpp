#include "Runtime/Misc/BootConfigParameterParser.h"

#include "Runtime/Misc/BootConfigStrings.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace BootConfig
{
namespace
{
template <typename T>
T ScanNumber(const char* text, const char* format, T defaultValue)
{
    T value;
    return text != nullptr && std::sscanf(text, format, &value) == 1 ? value : defaultValue;
}

constexpr const char* kModeNames[] = {"None", "Connect", "Listen"};
} // namespace

bool ParameterParser<bool>::Parse(const char* text, bool defaultValue)
{
    if (text == nullptr || text[0] == '\0')
        return true;
    for (const char* name : {"true", "yes", "1", "on"})
    {
        if (StrIEquals(text, name))
            return true;
    }
    for (const char* name : {"false", "no", "0", "off"})
    {
        if (StrIEquals(text, name))
            return false;
    }
    return defaultValue;
}

int ParameterParser<bool>::Format(bool value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%s", value ? "true" : "false");
}

int ParameterParser<int>::Parse(const char* text, int defaultValue)
{
    return ScanNumber(text, "%d", defaultValue);
}

int ParameterParser<int>::Format(int value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%d", value);
}

unsigned int ParameterParser<unsigned int>::Parse(const char* text, unsigned int defaultValue)
{
    return ScanNumber(text, "%u", defaultValue);
}

int ParameterParser<unsigned int>::Format(unsigned int value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%u", value);
}

long long ParameterParser<long long>::Parse(const char* text, long long defaultValue)
{
    return ScanNumber(text, "%lld", defaultValue);
}

int ParameterParser<long long>::Format(long long value, char* buffer, size_t capacity)
{
    return std::snprintf(buffer, capacity, "%lld", value);
}

unsigned long long ParameterParser<unsigned long long>::Parse(const char* text, unsigned long long defaultValue)
{
    return ScanNumber(text, "%llu", defaultValue);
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

PlayerConnectionInitiateMode
ParameterParser<PlayerConnectionInitiateMode>::Parse(const char* text, PlayerConnectionInitiateMode defaultValue)
{
    if (text == nullptr)
        return defaultValue;
    for (int mode = 0; mode < static_cast<int>(std::size(kModeNames)); ++mode)
    {
        if (StrIEquals(text, kModeNames[mode]))
            return static_cast<PlayerConnectionInitiateMode>(mode);
    }
    return defaultValue;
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
