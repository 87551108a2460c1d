#include "Runtime/Misc/BatchDeleteObjects.h"

#include <algorithm>
#include <utility>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
struct alignas(64) BatchDeleteManager
{
    BatchDeleteManager() : stream(kMemGarbageCollector) {}

    Thread thread;
    ThreadedStreamBuffer stream;
};

BatchDeleteManager* gBatchDeleteManager = nullptr;
profiling::Marker s_BatchDeleteMarker(profiling::kProfilerCategoryLoading, "BatchDeleteObjects", 0);

void* BatchDeleteThreadLoop(void* userData)
{
    ThreadedStreamBuffer& stream = static_cast<BatchDeleteManager*>(userData)->stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
            break;
        Object* const* entries =
            static_cast<Object* const*>(stream.GetReadDataPointer(uint32_t(sizeof(Object*) * count), 8));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (entries[i] != nullptr)
                delete_object_internal_step2(entries[i]);
        }
        stream.ReadReleaseData();
    }
    stream.ReadReleaseData();
    return nullptr;
}

// A pointer listed twice would be destroyed and freed twice; later copies become null.
void ClearRepeatedEntries(BatchDelete& batch)
{
    dynamic_array<std::pair<Object*, size_t>> sorted(kMemTempAlloc);
    for (size_t i = 0; i < batch.count; ++i)
    {
        if (batch.entries[i] != nullptr)
            sorted.push_back(std::make_pair(batch.entries[i], i));
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
    {
        if (sorted[i].first == sorted[i - 1].first)
            batch.entries[sorted[i].second] = nullptr;
    }
}
} // namespace

void InitializeBatchDelete()
{
    gBatchDeleteManager = OXLEN_NEW_ALIGNED(BatchDeleteManager, kMemGarbageCollector, 64)();
    const uint32_t size = systeminfo::GetPhysicalMemoryMB() < 2048 ? 0x40000u : 0x100000u;
    gBatchDeleteManager->stream.Create(ThreadedStreamBuffer::kModeThreaded, size);
    Thread& thread = gBatchDeleteManager->thread;
    thread.SetName("BatchDeleteObjects");
    thread.SetPriority(kBelowNormalPriority);
    thread.Run(&BatchDeleteThreadLoop, gBatchDeleteManager, 0);
}

void CleanupBatchDelete()
{
    if (gBatchDeleteManager == nullptr)
        return;
    ThreadedStreamBuffer& stream = gBatchDeleteManager->stream;
    stream.WriteValueType<uint32_t>(0);
    stream.WriteSubmitData();
    gBatchDeleteManager->thread.WaitForExit(false);
    OXLEN_DELETE(gBatchDeleteManager, kMemGarbageCollector);
    gBatchDeleteManager = nullptr;
}

void CreateBatchDelete(BatchDelete& batch, size_t objectCount)
{
    const uint32_t capacity = uint32_t(std::min(objectCount, BatchDelete::kMaxBatchSize));
    if (gBatchDeleteManager == nullptr)
    {
        // Before start-up or after clean-up there is no thread: the batch is deleted when committed.
        batch.capacity = capacity;
        batch.count = 0;
        batch.entries =
            static_cast<Object**>(OXLEN_MALLOC(kMemGarbageCollector, sizeof(Object*) * std::max(capacity, 1u)));
        return;
    }
    ThreadedStreamBuffer& stream = gBatchDeleteManager->stream;
    stream.WriteValueType<uint32_t>(capacity);
    void* slots = stream.GetWriteDataPointer(uint32_t(sizeof(Object*) * capacity), 8);
    batch.capacity = capacity;
    batch.count = 0;
    batch.entries = static_cast<Object**>(slots);
}

void CommitBatchDelete(BatchDelete& batch)
{
    {
        AutoObjectLockForWrite lock;
        ClearRepeatedEntries(batch);
        for (size_t i = 0; i < batch.count; ++i)
        {
            if (batch.entries[i] != nullptr)
                delete_object_internal_step1(batch.entries[i]);
        }
        for (size_t i = batch.count; i < batch.capacity; ++i)
            batch.entries[i] = nullptr;
    }
    if (gBatchDeleteManager != nullptr)
        gBatchDeleteManager->stream.WriteSubmitData();
    else
    {
        for (size_t i = 0; i < batch.capacity; ++i)
        {
            if (batch.entries[i] != nullptr)
                delete_object_internal_step2(batch.entries[i]);
        }
        OXLEN_FREE(kMemGarbageCollector, batch.entries);
    }
    batch = BatchDelete();
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    if (count <= 0)
        return;
    ProfilerMarkerScope sample(s_BatchDeleteMarker);
    int next = 0;
    while (next < count)
    {
        BatchDelete batch;
        CreateBatchDelete(batch, size_t(count - next));
        for (size_t i = 0; i < batch.capacity; ++i)
            batch.entries[i] = Object::IDToPointer(instanceIDs[next++]);
        batch.count = batch.capacity;
        CommitBatchDelete(batch);
    }
}

bool HasBatchDeleteObjects()
{
    return gBatchDeleteManager != nullptr && gBatchDeleteManager->stream.HasDataToRead();
}
