#pragma once
// Profiler samples around callback invocations, under the marker of the sample's name in the
// callbacks category. Without a profiler registry (before engine start, after shutdown) nothing
// is sampled.
#include <cstdint>

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace profiling
{
// The profiler category of callback samples.
inline constexpr uint16_t kCallbacksMarkerCategory = 20;

template <auto Site>
class CallbacksProfiler
{
public:
    explicit CallbacksProfiler(const char* sampleName) : m_Marker(GetMarker(sampleName))
    {
        if (m_Marker != nullptr)
            profiler_begin(m_Marker);
    }
    ~CallbacksProfiler()
    {
        if (m_Marker != nullptr)
            profiler_end(m_Marker);
    }
    CallbacksProfiler(const CallbacksProfiler&) = delete;
    CallbacksProfiler& operator=(const CallbacksProfiler&) = delete;

    static Marker* GetMarker(const char* sampleName)
    {
        ProfilerManager* manager = GetProfilerManagerPtr();
        return manager != nullptr ? manager->GetOrCreateMarker(kCallbacksMarkerCategory, sampleName, 0) : nullptr;
    }

private:
    Marker* m_Marker;
};
} // namespace profiling
