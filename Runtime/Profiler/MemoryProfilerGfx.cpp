// Graphics memory that no allocator sees: native allocations of the graphics back end with the
// resource they belong to, and graphics resources bound to allocation roots. An operation that
// touches both tables takes one lock after the other, never both at once.
#include "Runtime/Profiler/MemoryProfiler.h"

#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
// The emitted resource ids carry their own data type, though the markers describe them as UInt64.
constexpr uint8_t kGfxResourceIdDataType = 12;
} // namespace

void MemoryProfiler::RegisterExternalGfxAllocationWithGfxResource(const void* pointer, uint64_t size,
                                                                  uint64_t gfxResourceId)
{
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ExternalGfxLock);
        auto found = m_ExternalGfxAllocations.find(pointer);
        if (found == m_ExternalGfxAllocations.end())
        {
            m_ExternalGfxAllocations.insert(pointer, ExternalGfxAllocInfo{gfxResourceId, size});
        }
        else
        {
            found->second.relatedGfxResourceId = gfxResourceId;
            found->second.size += size;
        }
        s_ExternalGfxAllocationsSize += size;
    }
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    auto found = m_GfxResources.find(gfxResourceId);
    if (found == m_GfxResources.end())
        m_GfxResources.insert(gfxResourceId, GfxResourceIdInfo{size, AllocationRootWithSalt::kNoRoot});
    else
        found->second.relatedSize += size;
}

void MemoryProfiler::ReleaseGfxResourceSize(uint64_t gfxResourceId, uint64_t size)
{
    auto found = m_GfxResources.find(gfxResourceId);
    if (found == m_GfxResources.end())
        return;
    found->second.relatedSize -= size;
    if (found->second.relatedSize == 0 && found->second.root.IsEmpty())
        m_GfxResources.erase(found);
}

uint64_t MemoryProfiler::UnregisterExternalGfxAllocation(const void* pointer)
{
    ExternalGfxAllocInfo info;
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ExternalGfxLock);
        auto found = m_ExternalGfxAllocations.find(pointer);
        if (found == m_ExternalGfxAllocations.end())
            return 0;
        info = found->second;
        m_ExternalGfxAllocations.erase(found);
        s_ExternalGfxAllocationsSize -= info.size;
    }
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    ReleaseGfxResourceSize(info.relatedGfxResourceId, info.size);
    return info.size;
}

void MemoryProfiler::MoveExternalGfxAllocation(const void* pointer, uint64_t newGfxResourceId)
{
    ExternalGfxAllocInfo old;
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ExternalGfxLock);
        auto found = m_ExternalGfxAllocations.find(pointer);
        if (found == m_ExternalGfxAllocations.end())
            return;
        old = found->second;
        found->second.relatedGfxResourceId = newGfxResourceId;
    }
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    ReleaseGfxResourceSize(old.relatedGfxResourceId, old.size);
    auto found = m_GfxResources.find(newGfxResourceId);
    if (found == m_GfxResources.end())
        m_GfxResources.insert(newGfxResourceId, GfxResourceIdInfo{old.size, AllocationRootWithSalt::kNoRoot});
    else
        found->second.relatedSize += old.size;
}

void MemoryProfiler::RegisterGfxResourceWithRoot(uint64_t gfxResourceId, const MemLabelId& label)
{
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    auto found = m_GfxResources.find(gfxResourceId);
    if (found == m_GfxResources.end())
        m_GfxResources.insert(gfxResourceId, GfxResourceIdInfo{0, label.rootReference});
    else if (found->second.root.IsEmpty())
        found->second.root = label.rootReference;
}

void MemoryProfiler::UnregisterGfxResource(uint64_t gfxResourceId)
{
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    m_GfxResources.erase(gfxResourceId);
}

uint64_t MemoryProfiler::GetRelatedIDMemorySize(uint64_t gfxResourceId)
{
    AutoReadLockT<ReadWriteLock> lock(m_GfxResourceLock);
    auto found = m_GfxResources.find(gfxResourceId);
    return found != m_GfxResources.end() ? found->second.relatedSize : 0;
}

void MemoryProfiler::GetExternalGfxAllocationInfo(dynamic_array<ExternalGfxAllocationGfxResourceInfo>& out)
{
    AutoReadLockT<ReadWriteLock> lock(m_ExternalGfxLock);
    out.clear();
    out.reserve(m_ExternalGfxAllocations.size());
    for (const auto& entry : m_ExternalGfxAllocations)
        out.push_back({entry.first, entry.second.relatedGfxResourceId, entry.second.size});
}

void MemoryProfiler::GetGfxResourceInfo(dynamic_array<GfxResourceRootInfo>& out)
{
    AutoReadLockT<ReadWriteLock> lock(m_GfxResourceLock);
    out.clear();
    out.reserve(m_GfxResources.size());
    for (const auto& entry : m_GfxResources)
        out.push_back({entry.first, entry.second.root, entry.second.relatedSize});
}

dynamic_array<MemoryProfiler::GfxResourceRootInfo>
MemoryProfiler::GetGfxResourceRootInfoForRoot(const MemLabelId& label)
{
    dynamic_array<GfxResourceRootInfo> result(kMemMemoryProfiler);
    AutoReadLockT<ReadWriteLock> lock(m_GfxResourceLock);
    for (const auto& entry : m_GfxResources)
    {
        if (entry.second.root == label.rootReference)
            result.push_back({entry.first, entry.second.root, entry.second.relatedSize});
    }
    return result;
}

void profiler_register_gfx_resource_with_root(uint64_t gfxResourceId, const MemLabelId& label)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    profiler->RegisterGfxResourceWithRoot(gfxResourceId, label);
    uint64_t root;
    static_assert(sizeof(root) == sizeof(label.rootReference));
    __builtin_memcpy(&root, &label.rootReference, sizeof(root));
    const ProfilerMarkerData metadata[2] = {{kGfxResourceIdDataType, {}, sizeof(gfxResourceId), &gfxResourceId},
                                            {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(root), &root}};
    profiler_emit(&profiling::g_GfxResourceRegisterMarker, 0, 2, metadata);
    profiler_end(&profiling::g_GfxResourceRegisterMarker);
}

void profiler_unregister_gfx_resource(uint64_t gfxResourceId)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    profiler->UnregisterGfxResource(gfxResourceId);
    const ProfilerMarkerData metadata[1] = {{kGfxResourceIdDataType, {}, sizeof(gfxResourceId), &gfxResourceId}};
    profiler_emit(&profiling::g_GfxResourceUnregisterMarker, 0, 1, metadata);
    profiler_end(&profiling::g_GfxResourceUnregisterMarker);
}

void profiler_register_external_gfx_allocation(const void* pointer, uint64_t size, uint64_t gfxResourceId)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->RegisterExternalGfxAllocationWithGfxResource(pointer, size, gfxResourceId);
}

void profiler_unregister_external_gfx_allocation(const void* pointer)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->UnregisterExternalGfxAllocation(pointer);
}

void profiler_move_external_gfx_allocation(const void* pointer, uint64_t newGfxResourceId)
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->MoveExternalGfxAllocation(pointer, newGfxResourceId);
}
