#include "Runtime/Profiler/MemoryProfilerStats.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/ProfilerManager.h"

MemoryProfilerStats* gMemoryProfilerStats = nullptr;
std::atomic<int32_t> MemoryProfilerStats::s_GCAllocationsRecording{0};

namespace
{
constexpr MemLabelId kAudioLabels[] = {kMemAudio, kMemFMODOther, kMemFMODSample, kMemFMODStreamFile,
                                       kMemFMODStreamDecode};

template <typename Value>
void StoreProperty(Value (*getter)(Value&), void* slot)
{
    Value value = 0;
    getter(value);
    // The flush reads the slot's low bytes as the counter's type.
    const uint64_t word = uint64_t(int64_t(value));
    memcpy(slot, &word, sizeof(word));
}

template <auto Getter>
void ReadProperty(void* slot)
{
    StoreProperty(Getter, slot);
}

constexpr size_t kInt64Size = sizeof(int64_t);
constexpr size_t kInt32Size = sizeof(int32_t);

struct CounterRow
{
    const char* name;
    profiling::ProfilerManager::CounterPropertyGetter getter;
    uint8_t type;
    uint8_t unit;
    uint16_t category;
    uint16_t markerFlags;
    uint16_t counterFlags;
    size_t size;
};

#define PROPERTY(getter) &ReadProperty<&MemoryProfilerStats::getter>
#define VALUE(getter) getter
#define MEMORY_COUNTER(index, name, kind, getter, type, unit, category, markerFlags, counterFlags)                     \
    {name,                                                                                                             \
     kind(getter),                                                                                                     \
     kOxlenProfilerMarkerDataType##type,                                                                               \
     kOxlenProfilerMarkerDataUnit##unit,                                                                               \
     category,                                                                                                         \
     markerFlags,                                                                                                      \
     counterFlags,                                                                                                     \
     k##type##Size},
const CounterRow kCounterRows[MemoryProfilerStats::kCounterCount] = {
#include "Runtime/Profiler/MemoryProfilerStatsCounters.def"
};
#undef MEMORY_COUNTER
#undef VALUE
#undef PROPERTY

size_t LabelBytes(const MemLabelId& label)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    return manager != nullptr ? manager->GetAllocatedMemory(label) : 0;
}

// Allocated or reserved bytes of the allocators serving the profiler's two labels, each allocator
// counted once when one serves both.
int64_t ProfilerAllocatorBytes(bool reserved)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    if (manager == nullptr)
        return 0;
    BaseAllocator* profiler = manager->GetAllocator(kMemProfiler);
    BaseAllocator* memoryProfiler = manager->GetAllocator(kMemMemoryProfiler);
    const auto bytes = [reserved](const BaseAllocator* allocator) -> int64_t
    {
        if (allocator == nullptr)
            return 0;
        return int64_t(reserved ? allocator->GetReservedMemorySize() : allocator->GetAllocatedMemorySize());
    };
    return bytes(profiler) + (memoryProfiler != profiler ? bytes(memoryProfiler) : 0);
}
} // namespace

MemoryProfilerStats::MemoryProfilerStats()
{
    for (int index = 0; index < kCounterCount; ++index)
    {
        const CounterRow& row = kCounterRows[index];
        if (row.getter != nullptr)
        {
            m_Counters[index] = profiling::Counter::CreateCounterProperty(
                row.getter, row.category, row.name, row.markerFlags, row.type, row.unit, row.size, row.counterFlags);
            continue;
        }
        // The managed-allocation counters count only while someone listens.
        const bool gcCounter = index == kGCAllocationInFrameCount || index == kGCAllocatedInFrame;
        m_Counters[index] = profiling::Counter::CreateCounterValue(
            row.category, row.name, row.markerFlags, row.type, row.unit, row.size, row.counterFlags,
            gcCounter ? &EnableGCAllocationsRecording : nullptr, gcCounter ? &DisableGCAllocationsRecording : nullptr);
    }
}

void MemoryProfilerStats::Flush()
{
    for (profiling::Counter::Record* counter : m_Counters)
        profiling::Counter::FlushCounter(counter);
}

void MemoryProfilerStats::EnableGCAllocationsRecording(void*)
{
    s_GCAllocationsRecording.fetch_add(1, std::memory_order_relaxed);
}

void MemoryProfilerStats::DisableGCAllocationsRecording(void*)
{
    s_GCAllocationsRecording.fetch_sub(1, std::memory_order_relaxed);
}

int64_t MemoryProfilerStats::GetAppResidentMemory(int64_t& out)
{
    return out = int64_t(systeminfo::GetAppResidentMemorySize());
}

int64_t MemoryProfilerStats::GetSystemTotalUsedMemory(int64_t& out)
{
    return out = int64_t(systeminfo::GetUsedPhysicalMemoryMB()) << 20;
}

int64_t MemoryProfilerStats::GetAppCommittedMemory(int64_t& out)
{
    return out = int64_t(systeminfo::GetAppCommittedMemorySize());
}

int64_t MemoryProfilerStats::GetTrackedUsedMemory(int64_t& out)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    int64_t gc = 0;
    return out = (manager != nullptr ? int64_t(manager->GetTotalAllocatedMemory()) : 0) + GetGCUsedMemorySize(gc) +
                 int64_t(MemoryProfiler::s_ExternalGfxAllocationsSize);
}

int64_t MemoryProfilerStats::GetTrackedReservedMemory(int64_t& out)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    int64_t gc = 0;
    return out = (manager != nullptr ? int64_t(manager->GetTotalReservedMemory()) : 0) + GetGCReservedMemorySize(gc) +
                 int64_t(MemoryProfiler::s_ExternalGfxAllocationsSize);
}

// No managed runtime is bound yet: its heap is empty.
int64_t MemoryProfilerStats::GetGCUsedMemorySize(int64_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetGCReservedMemorySize(int64_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetProfilerUsedMemory(int64_t& out)
{
    return out = ProfilerAllocatorBytes(false);
}

int64_t MemoryProfilerStats::GetProfilerReservedMemory(int64_t& out)
{
    return out = ProfilerAllocatorBytes(true);
}

int64_t MemoryProfilerStats::GetAudioUsedMemory(int64_t& out)
{
    out = 0;
    for (const MemLabelId& label : kAudioLabels)
        out += int64_t(LabelBytes(label));
    return out;
}

int64_t MemoryProfilerStats::GetVideoUsedMemory(int64_t& out)
{
    return out = int64_t(LabelBytes(kMemVideo));
}

int64_t MemoryProfilerStats::GetGfxUsedMemory(int64_t& out)
{
    return out = int64_t(MemoryProfiler::s_ExternalGfxAllocationsSize);
}

int64_t MemoryProfilerStats::GetGfxReservedMemory(int64_t& out)
{
    return out = int64_t(MemoryProfiler::s_ExternalGfxAllocationsSize);
}

// No engine object types exist yet to fill the object lists: the asset rows read 0.
int64_t MemoryProfilerStats::GetTextureMemoryBytes(int64_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetTextureCount(int32_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetMeshMemoryBytes(int64_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetMeshCount(int32_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetMaterialMemoryBytes(int64_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetMaterialCount(int32_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetAnimationClipMemoryBytes(int64_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetAnimationClipCount(int32_t& out)
{
    return out = 0;
}

int64_t MemoryProfilerStats::GetAudioClipMemoryBytes(int64_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetAudioClipCount(int32_t& out)
{
    return out = 0;
}

int32_t MemoryProfilerStats::GetObjectCount(int32_t& out)
{
    return out = 0;
}

void InitializeMemoryProfilerStats()
{
    if (gMemoryProfilerStats != nullptr || profiling::GetProfilerManagerPtr() == nullptr)
        return;
    gMemoryProfilerStats = OXLEN_NEW_AUTOLABEL(MemoryProfilerStats, kMemProfiler, "Profiling", "MemoryProfiler");
}

void CleanupMemoryProfilerStats()
{
    OXLEN_DELETE(gMemoryProfilerStats, kMemProfiler);
}

MemoryProfilerStats* GetMemoryProfilerStats()
{
    return gMemoryProfilerStats;
}
