#pragma once
// The memory figures of the running player as profiler counters: system and process memory, the
// tracked heaps, the managed heap, profiler, audio, video and graphics memory, and the counts and
// sizes of the main asset kinds. Property counters are read when flushed; value counters are
// changed by their owners (render textures, object registration, the managed-allocation sampler)
// with atomic additions from any thread.
//
// One instance (gMemoryProfilerStats) lives from the profiler's start to its clean-up.
#include <atomic>
#include <cstdint>

#include "Runtime/Profiler/Counter.h"

class Object;

class MemoryProfilerStats
{
public:
    static constexpr int kCounterCount = 34;

    enum CounterIndex
    {
        kRenderTexturesCount = 14,
        kRenderTexturesBytes = 15,
        kAssetCount = 16,
        kSceneObjectCount = 17,
        kGameObjectCount = 18,
        kGCAllocationInFrameCount = 19,
        kGCAllocatedInFrame = 20,
    };

    // The counter of a row of the table, in table order.
    profiling::Counter::Record* GetCounter(int index) const { return m_Counters[index]; }
    // Flushes all counters in table order.
    void Flush();

    // How many listeners want managed allocations counted (rows 19 and 20).
    static std::atomic<int32_t> s_GCAllocationsRecording;
    static void EnableGCAllocationsRecording(void* userData);
    static void DisableGCAllocationsRecording(void* userData);

    // Each writes the value of its row to `out` and returns it.
    static int64_t GetAppResidentMemory(int64_t& out);
    static int64_t GetSystemTotalUsedMemory(int64_t& out);
    static int64_t GetAppCommittedMemory(int64_t& out);
    static int64_t GetTrackedUsedMemory(int64_t& out);
    static int64_t GetTrackedReservedMemory(int64_t& out);
    static int64_t GetGCUsedMemorySize(int64_t& out);
    static int64_t GetGCReservedMemorySize(int64_t& out);
    static int64_t GetProfilerUsedMemory(int64_t& out);
    static int64_t GetProfilerReservedMemory(int64_t& out);
    static int64_t GetAudioUsedMemory(int64_t& out);
    static int64_t GetVideoUsedMemory(int64_t& out);
    static int64_t GetGfxUsedMemory(int64_t& out);
    static int64_t GetGfxReservedMemory(int64_t& out);
    static int64_t GetTextureMemoryBytes(int64_t& out);
    static int32_t GetTextureCount(int32_t& out);
    static int64_t GetMeshMemoryBytes(int64_t& out);
    static int32_t GetMeshCount(int32_t& out);
    static int64_t GetMaterialMemoryBytes(int64_t& out);
    static int32_t GetMaterialCount(int32_t& out);
    static int64_t GetAnimationClipMemoryBytes(int64_t& out);
    static int32_t GetAnimationClipCount(int32_t& out);
    static int64_t GetAudioClipMemoryBytes(int64_t& out);
    static int32_t GetAudioClipCount(int32_t& out);
    static int32_t GetObjectCount(int32_t& out);

private:
    friend void InitializeMemoryProfilerStats();
    friend void CleanupMemoryProfilerStats();

    MemoryProfilerStats();

    profiling::Counter::Record* m_Counters[kCounterCount];
};

extern MemoryProfilerStats* gMemoryProfilerStats;

// Creates the instance and its counters; the profiler registry must exist.
void InitializeMemoryProfilerStats();
void CleanupMemoryProfilerStats();
MemoryProfilerStats* GetMemoryProfilerStats();

// The object system's hooks: a registered object, one being destroyed, a persistence change.
// Registration and destruction count the object (any thread, atomically) and emit "Object.Register"
// or "Object.Unregister"; a persistence change moves the count on the main thread only.
void profiler_register_object(Object* object);
void profiler_unregister_object(Object* object);
void profiler_change_persistence(int32_t instanceID, bool wasPersistent, bool isPersistent);
