#include "Runtime/Profiler/ProfilerInitialize.h"

#include "Modules/Profiler/Public/Profiler.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
RegisterRuntimeInitializeAndCleanup s_ProfilerInitializeAndCleanup(StaticInitializeProfiler, StaticCleanupProfiler,
                                                                   -200);
} // namespace

void profiler_initialize()
{
    profiling::ProfilerManager::Initialize();
    InitializeMemoryProfilerStats();
    const uint32_t maxUsedMemory = profiling::ReadMaxUsedMemoryOption();
    const bool startProfiling = HasARGV("profiler-enable") || HasARGV("profiler-log-file") ||
                                (!IsTestRun() && !IsAutomated()) || profiling::g_ProfilerEnableOption;
    profiling::Profiler::Initialize(startProfiling, maxUsedMemory);
}

void StaticInitializeProfiler(void*)
{
    profiler_initialize();
}

void StaticCleanupProfiler(void*)
{
    profiling::Profiler::Shutdown();
    profiling::ProfilerManager::Shutdown();
    CleanupMemoryProfilerStats();
}
