#include "Modules/Profiler/Public/ProfilerBootOptions.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/StringParsing.h"

namespace profiling
{
namespace
{
constexpr char kMaxUsedMemoryKey[] = "profiler-maxusedmemory";
} // namespace

BootConfig::Parameter<bool> g_ProfilerEnableOption("profiler-enable", false);
BootConfig::Parameter<const char*> g_ProfilerMaxUsedMemoryOption(kMaxUsedMemoryKey, nullptr);
BootConfig::Parameter<const char*> g_ProfilerLogFileOption("profiler-log-file", nullptr);
BootConfig::Parameter<int> g_ProfilerCaptureFrameCountOption("profiler-capture-frame-count", -1);

uint32_t ReadMaxUsedMemoryOption()
{
    core::string text(kMemTempAlloc);
    if (HasARGV(kMaxUsedMemoryKey))
        text = GetFirstValueForARGV(kMaxUsedMemoryKey);
    else if (const char* value = g_ProfilerMaxUsedMemoryOption)
        text.assign(value);
    else
        return kDefaultMaxUsedMemory;

    // Digits only, and within 32 bits (ten digits at most, so the 64-bit parse cannot wrap).
    if (!IsStringUnsignedInteger(text.c_str()) || text.size() > 10 || StringToUInt64(text) > 0xFFFFFFFFull)
    {
        ErrorStringMsg("Invalid %s value '%s': expected a byte count from 0 to 4294967295. Using the default of %u "
                       "bytes.",
                       kMaxUsedMemoryKey, text.c_str(), kDefaultMaxUsedMemory);
        return kDefaultMaxUsedMemory;
    }
    return StringToUInt32(text);
}
} // namespace profiling
