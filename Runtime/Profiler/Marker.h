#pragma once
// A static profiler marker: names one instrumented region of code inside a category.
// Markers are constructed at load time; sampling them costs a test while nobody listens.
#include <cstdint>

namespace profiling
{
enum BuiltinCategory : uint16_t
{
    kProfilerCategoryScripts = 1,
    kProfilerCategoryPhysics = 5,
    kProfilerCategoryLoading = 15,
    kProfilerCategoryOther = 16,
    kProfilerCategoryMemory = 23,
    kProfilerCategoryInternal = 24,
    kProfilerCategoryFileIO = 25,
};

struct MarkerCallbacks;

struct Marker
{
    enum Flags : uint16_t
    {
        kFlagNone = 0,
    };

    constexpr Marker(uint16_t category, const char* name, uint16_t flags)
        : categoryId(category), flags(flags), name(name)
    {
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    // Set while a recorder or tool listens to this marker.
    MarkerCallbacks* callbacks = nullptr;
    uint32_t id = 0;
    uint16_t categoryId;
    uint16_t flags;
    const char* name;
};
} // namespace profiling

// One metadata value travelling with a sample.
struct ProfilerMarkerData
{
    uint8_t type;
    uint8_t reserved[3];
    uint32_t size;
    const void* ptr;
};

namespace profiling::detail
{
void BeginSampleSlow(profiling::Marker* marker, int metadataCount, const ProfilerMarkerData* metadata);
void EndSampleSlow(profiling::Marker* marker);
} // namespace profiling::detail

extern bool g_ProfilerEnabled;
extern uint32_t g_ProfilerMemoryRecordMode;

inline bool profiler_is_enabled()
{
    return g_ProfilerEnabled;
}

inline void profiler_begin(profiling::Marker* marker)
{
    if (marker->callbacks != nullptr || g_ProfilerEnabled)
        profiling::detail::BeginSampleSlow(marker, 0, nullptr);
}

inline void profiler_end(profiling::Marker* marker)
{
    if (marker->callbacks != nullptr || g_ProfilerEnabled)
        profiling::detail::EndSampleSlow(marker);
}

inline void profiler_emit(profiling::Marker* marker, uint16_t, int metadataCount, const ProfilerMarkerData* metadata)
{
    if (marker->callbacks != nullptr || g_ProfilerEnabled)
        profiling::detail::BeginSampleSlow(marker, metadataCount, metadata);
}

void profiler_add_callstack_to_sample();

// Scope that samples a marker for the duration of a block.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(profiling::Marker& marker) : m_Marker(marker) { profiler_begin(&m_Marker); }
    ~ProfilerMarkerScope() { profiler_end(&m_Marker); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    profiling::Marker& m_Marker;
};
