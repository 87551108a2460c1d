#pragma once
// Profiler samples around callback invocations. Each call site (a GlobalCallbacks member, a
// registrator wrapper) names itself through the template argument and caches one marker of the
// sample's name in the callbacks category: the registry is asked once, afterwards only the cache is
// read. Without a profiler registry (before engine start, after shutdown) nothing is sampled.
//
// The registry owns and frees the markers it creates, so a cached marker is used only while the
// registry that made it is current, and the engine's start-up and clean-up runs clear every cache
// (before the registry is created and after it is destroyed): a restarted engine asks again.
#include <atomic>
#include <cstdint>

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace profiling
{
// The profiler category of callback samples.
inline constexpr uint16_t kCallbacksMarkerCategory = 20;

// Below the profiler's own order (-200), so that no invocation can cache a marker between the clearing and
// the registry's destruction (logging goes on during the whole clean-up).
inline constexpr int32_t kCallbacksMarkerCacheOrder = -201;

// Category: the sample's profiler category, the callbacks category unless a site names another.
template <auto Site, uint16_t Category = kCallbacksMarkerCategory>
class CallbacksProfiler
{
public:
    // Begins the sample; it ends with the scope. A site passes the same name every time.
    explicit CallbacksProfiler(const char* sampleName) : m_Marker(GetMarker(sampleName))
    {
        if (m_Marker != nullptr)
            profiler_begin(m_Marker);
    }
    // Ends with the marker the sample began with: a registry that appeared meanwhile gets no lone end.
    ~CallbacksProfiler()
    {
        if (m_Marker != nullptr)
            profiler_end(m_Marker);
    }
    CallbacksProfiler(const CallbacksProfiler&) = delete;
    CallbacksProfiler& operator=(const CallbacksProfiler&) = delete;

    // The site's marker, created on the first request to the current registry; null without one.
    static Marker* GetMarker(const char* sampleName)
    {
        ProfilerManager* manager = GetProfilerManagerPtr();
        if (manager == nullptr)
            return nullptr;
        if (s_Registry.load(std::memory_order_acquire) == manager)
            return s_Marker.load(std::memory_order_relaxed);
        // Threads that race here get the same marker from the registry.
        Marker* marker = manager->GetOrCreateMarker(Category, sampleName, 0);
        s_Marker.store(marker, std::memory_order_relaxed);
        s_Registry.store(manager, std::memory_order_release);
        // Naming the record instantiates it, and it links itself into the start-up list at load time.
        static_cast<void>(&s_MarkerCleanup);
        return marker;
    }

private:
    static void ClearMarker(void*)
    {
        s_Registry.store(nullptr, std::memory_order_release);
        s_Marker.store(nullptr, std::memory_order_relaxed);
    }

    static inline std::atomic<ProfilerManager*> s_Registry{nullptr};
    static inline std::atomic<Marker*> s_Marker{nullptr};
    static inline RegisterRuntimeInitializeAndCleanup s_MarkerCleanup{&ClearMarker, &ClearMarker,
                                                                      kCallbacksMarkerCacheOrder};

    Marker* m_Marker;
};
} // namespace profiling
