#include "Runtime/Profiler/ProfilerInitialize.h"

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
RegisterRuntimeInitializeAndCleanup s_ProfilerInitializeAndCleanup(StaticInitializeProfiler, StaticCleanupProfiler,
                                                                   -200);
} // namespace

// The profiler runtime that records (and its boot options) joins here once it exists.
void profiler_initialize()
{
    profiling::ProfilerManager::Initialize();
}

void StaticInitializeProfiler(void*)
{
    profiler_initialize();
}

void StaticCleanupProfiler(void*)
{
    profiling::ProfilerManager::Shutdown();
}
