#pragma once
// Renders a configuration as text so tests compare whole configurations at once:
// "'key':['value1','value2']; 'bare':[]", keys and values in their stored order.
#include "Runtime/Misc/BootConfigData.h"

#include <string>

inline std::string Describe(const BootConfig::Data& data)
{
    std::string text;
    for (int keyIndex = 0; keyIndex < data.GetKeyCount(); ++keyIndex)
    {
        const char* key = data.GetKey(keyIndex);
        if (keyIndex > 0)
            text += "; ";
        text += "'" + std::string(key) + "':[";
        for (int valueIndex = 0; valueIndex < data.GetValueCount(key); ++valueIndex)
        {
            if (valueIndex > 0)
                text += ",";
            text += "'" + std::string(data.GetValue(key, valueIndex)) + "'";
        }
        text += "]";
    }
    return text;
}
