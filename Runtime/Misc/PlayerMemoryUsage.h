#pragma once
// The memory level the operating system or a script reports (4: a memory warning). A report may
// come from any thread; the main thread delivers a changed level to the engine and the scripts at
// the start of the next frame, or at once after a warning.
#include <cstdint>

typedef int32_t MemoryUsage;

// `force` marks the level changed even when it equals the current one.
void UpdateMemoryUsage(MemoryUsage level, bool force);
// Main thread: invokes playerLowMemory and the scripts' low-memory call once per change.
void NotifyPlayerMemoryUsageIfChanged();
MemoryUsage GetMemoryUsage();
