#pragma once
// A profiler marker names one instrumented region of code (or one value source) inside a
// category. Its first six fields are the marker description that plug-ins and event listeners
// see. Every marker owns two lists of event callbacks, CPU and GPU, which the registry links
// and unlinks under its lock and the sampling functions walk without one.
//
// A static marker is constructed at load time into the global static-marker list and
// registered by the registry. Sampling reads only the callback heads, so a marker in
// zero-filled static storage whose constructor has not run yet samples nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"

class Mutex;

namespace profiling
{
class RecordAllocator;

struct Marker
{
    enum Flags : uint16_t
    {
        kFlagNone = 0,
        // Made through the script interface.
        kScript = 0x2,
        // A counter: the link field holds its counter value record.
        kCounter = 0x80,
        // The marker's work is also timed on the GPU.
        kSampleGpu = 0x100,
        // Created by name only, before anything defined it; not listed and not announced.
        kPrecreated = 0x8000,
    };

    static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;

    // Describes value n of the marker's events, n being the position in the list.
    struct MetadataDesc
    {
        MetadataDesc* next;
        uint8_t type; // OxlenProfilerMarkerDataType_
        uint8_t unit; // OxlenProfilerMarkerDataUnit_
        const char* name;
    };

    typedef void (*CallbackFunction)(const Marker* marker, uint16_t eventType, uint16_t count,
                                     const ProfilerMarkerData* values, void* userData);

    // A listener node, owned by whoever registers it.
    struct Callback
    {
        CallbackFunction function;
        void* userData;
        std::atomic<Callback*> next;
    };

    // Tag of the constructor that builds a plain record: nothing is linked or registered.
    enum RecordTag
    {
        kRecord
    };

    // A static marker: joins the static-marker list and, once the registry exists, the registry.
    // The name must outlive the marker; metadata, when given, is constant description data.
    Marker(uint16_t category, const char* name, uint16_t flags, MetadataDesc* metadata = nullptr);
    // A plain record with the given link (registry-built markers, constant-initialised markers).
    constexpr Marker(RecordTag, uint16_t category, const char* name, uint16_t flags, MetadataDesc* metadata, void* link)
        : flags(flags), categoryId(category), name(name), metadata(metadata), link(link)
    {
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    void AddMetadataParam(MetadataDesc* desc);

    // List heads read without a lock; a node being linked meanwhile is seen whole.
    Callback* GetCallbackRelaxed() const { return callbacks.load(std::memory_order_acquire); }
    Callback* GetGpuCallbackRelaxed() const { return gpuCallbacks.load(std::memory_order_acquire); }

    // One block with the name copied behind the record; the mutex is held around the allocation.
    static Marker* AllocateMarker(Mutex& mutex, RecordAllocator& allocator, uint32_t id, uint16_t category,
                                  core::string_ref name, uint16_t flags);
    static MetadataDesc* AllocateMarkerMetadataDesc(Mutex& mutex, RecordAllocator& allocator, core::string_ref name,
                                                    uint8_t type, uint8_t unit);

    // The most recently constructed static marker; each one's link is the one before it.
    static Marker* GetStaticMarkerListHead();

    // Any bit of `mask` set. Acquire: a precreated marker's definer stores the flags last.
    bool HasAnyFlag(uint16_t mask) const { return (flags.load(std::memory_order_acquire) & mask) != 0; }

    std::atomic<Callback*> callbacks{nullptr};
    uint32_t id = kInvalidId;
    // Changes after registration (a precreated marker gets defined, the GPU bit follows the latest
    // definer) while other threads read it.
    std::atomic<uint16_t> flags;
    uint16_t categoryId;
    const char* name;
    MetadataDesc* metadata;
    // Static marker: the next marker of the static list. Counter marker: its counter value record.
    void* link;
    std::atomic<Callback*> gpuCallbacks{nullptr};
};

static_assert(sizeof(std::atomic<Marker::Callback*>) == sizeof(void*));
static_assert(sizeof(std::atomic<uint16_t>) == 2 && std::atomic<uint16_t>::is_always_lock_free);
static_assert(offsetof(Marker, id) == 8 && offsetof(Marker, flags) == 12 && offsetof(Marker, categoryId) == 14);
static_assert(offsetof(Marker, name) == 16 && offsetof(Marker, metadata) == 24 && offsetof(Marker, link) == 32);
static_assert(offsetof(Marker, gpuCallbacks) == 40 && sizeof(Marker) == 48);
} // namespace profiling
