#pragma once
// The process-wide boot configuration: "boot.config" from the Data folder plus the command line,
// read before anything else starts.
#include "Runtime/Misc/BootConfigData.h"

namespace BootConfig
{
inline constexpr char kFilename[] = "boot.config";
inline constexpr char kKeyDelim = '=';
inline constexpr char kValueDelim = '\n';

Data& GetGlobalConfig();

void Init(const char* const* argv, int argc);
// Formats the path with printf rules and reads that file; false when formatting or reading fails.
bool InitFromFileFormatted(const char* const* argv, int argc, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

bool HasKey(const char* key);
const char* GetValue(const char* key, int index);

// Applies command-line arguments: "-name" (not "-" nor a negative number) makes "name" the current
// key and removes its values; any other argument is appended to the current key, which starts as
// the empty name.
void SetFromParameters(Data& data, const char* const* argv, int argc);
} // namespace BootConfig
