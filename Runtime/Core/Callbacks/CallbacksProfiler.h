#pragma once
// Profiler samples around callback invocations. Every invocation site (a GlobalCallbacks member, a
// registrator wrapper) names itself with the template argument and owns one marker, built on first
// use under the sample name it was first given.
#include <cstdint>

#include "Runtime/Profiler/Marker.h"

namespace profiling
{
// The profiler category of callback samples.
inline constexpr uint16_t kCallbacksMarkerCategory = 20;

template <auto Site>
class CallbacksProfiler
{
public:
    explicit CallbacksProfiler(const char* sampleName) : m_Marker(GetMarker(sampleName)) { profiler_begin(m_Marker); }
    ~CallbacksProfiler() { profiler_end(m_Marker); }
    CallbacksProfiler(const CallbacksProfiler&) = delete;
    CallbacksProfiler& operator=(const CallbacksProfiler&) = delete;

    // The site's marker; the name counts only on the first call.
    static Marker* GetMarker(const char* sampleName)
    {
        static Marker s_Marker(kCallbacksMarkerCategory, sampleName, Marker::kFlagNone);
        return &s_Marker;
    }

private:
    Marker* m_Marker;
};
} // namespace profiling
