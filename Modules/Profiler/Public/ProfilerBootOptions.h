#pragma once
// The profiler's boot options. The command-line options of the same names take precedence where
// the profiler reads both.
#include <cstdint>

#include "Runtime/Misc/BootConfigParameter.h"

namespace profiling
{
// Start-up profiling requested.
extern BootConfig::Parameter<bool> g_ProfilerEnableOption;
// Bytes the profiler may hold in buffers before it stops recording (the text is checked by
// ReadMaxUsedMemoryOption).
extern BootConfig::Parameter<const char*> g_ProfilerMaxUsedMemoryOption;
// Capture file to write from start-up.
extern BootConfig::Parameter<const char*> g_ProfilerLogFileOption;
// Stop recording after this many frames; negative: no limit.
extern BootConfig::Parameter<int> g_ProfilerCaptureFrameCountOption;

constexpr uint32_t kDefaultMaxUsedMemory = 134217728;

// "profiler-maxusedmemory" from the command line, else from the boot configuration, else the
// default. A value that is not a plain unsigned decimal byte count (a negative one included) is
// reported and replaced by the default: it must never turn into an unbounded limit.
uint32_t ReadMaxUsedMemoryOption();
} // namespace profiling
