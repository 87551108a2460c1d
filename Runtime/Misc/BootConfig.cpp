#include "Runtime/Misc/BootConfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace BootConfig
{
namespace
{
// Constant-initialised, so options constructed during static initialisation can already point at it.
constinit Data s_GlobalConfig;

bool IsOption(const char* argument)
{
    // "-" alone and negative numbers such as "-1" are values.
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}
} // namespace

Data& GetGlobalConfig()
{
    return s_GlobalConfig;
}

void Init(const char* const* argv, int argc)
{
    s_GlobalConfig.Init(argv, argc);
}

bool InitFromFileFormatted(const char* const* argv, int argc, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0)
        return false;

    // The C heap, like the configuration itself: this runs before the engine's allocators exist.
    char* path = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (path == nullptr)
        return false;
    va_start(args, format);
    std::vsnprintf(path, static_cast<size_t>(length) + 1, format, args);
    va_end(args);

    const bool result = s_GlobalConfig.InitFromFile(argv, argc, path);
    std::free(path);
    return result;
}

bool HasKey(const char* key)
{
    return s_GlobalConfig.HasKey(key);
}

const char* GetValue(const char* key, int index)
{
    return s_GlobalConfig.GetValue(key, index);
}

void SetFromParameters(Data& data, const char* const* argv, int argc)
{
    const char* key = "";
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (argument != nullptr && IsOption(argument))
        {
            key = argument + 1;
            data.Set(key, nullptr);
        }
        else
        {
            data.Append(key, argument);
        }
    }
}
} // namespace BootConfig
