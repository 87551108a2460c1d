#pragma once
// The group and name under which an engine thread registers with the profiler: "Group.Name" gives
// group "Group" and name "Name" (split at the first "."), a name without "." goes to the group
// "Other Threads", and a thread without a name is "#" followed by its native handle.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct ProfilerThreadName
{
    core::string group;
    core::string name;
};

// Both strings are temporaries (kMemTempAlloc).
ProfilerThreadName GetProfilerThreadName(const core::string& threadName, uint64_t threadHandle);
