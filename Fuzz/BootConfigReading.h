#pragma once
// Reads a boot configuration the way the engine does: keys and values by index, each value through
// every typed parser, and every declared option of the engine (which read the global
// configuration). Indexes one past the end and before the start must give null. Each lookup walks
// the configuration's lists, so only the first keys and values are read: a run stays short.
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/BootConfigParameter.h"

namespace fuzzing
{
inline void ParseAsEveryType(const char* value)
{
    using BootConfig::ParameterParser;
    ParameterParser<bool>::Parse(value, false);
    ParameterParser<int>::Parse(value, 0);
    ParameterParser<unsigned int>::Parse(value, 0);
    ParameterParser<long long>::Parse(value, 0);
    ParameterParser<unsigned long long>::Parse(value, 0);
    ParameterParser<const char*>::Parse(value, nullptr);
    ParameterParser<PlayerConnectionInitiateMode>::Parse(value, PlayerConnectionInitiateMode::None);
}

constexpr int kMaxReadKeys = 8;
constexpr int kMaxReadValues = 4;

inline void ReadBootConfig(const BootConfig::Data& config)
{
    const int keyCount = config.GetKeyCount();
    Check(config.GetKey(-1) == nullptr && config.GetKey(keyCount) == nullptr);
    for (int i = 0; i < keyCount && i < kMaxReadKeys; ++i)
    {
        const char* key = config.GetKey(i);
        Check(key != nullptr && config.HasKey(key));
        const int valueCount = config.GetValueCount(key);
        Check(config.GetValue(key, -1) == nullptr && config.GetValue(key, valueCount) == nullptr);
        for (int v = 0; v < valueCount && v < kMaxReadValues; ++v)
        {
            const char* value = config.GetValue(key, v);
            Check(value != nullptr);
            ParseAsEveryType(value);
        }
    }

    char text[256];
    for (const BootConfig::LinkedParameter* option = BootConfig::LinkedParameter::g_FirstParameter; option != nullptr;
         option = option->GetNext())
        option->FormatValue(text, sizeof(text));
}
} // namespace fuzzing
