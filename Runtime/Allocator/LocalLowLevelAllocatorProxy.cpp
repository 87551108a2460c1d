#include "Runtime/Allocator/LocalLowLevelAllocatorProxy.h"

#include "Runtime/Profiler/ProfilerSampling.h"

namespace OxlenClassic
{
namespace detail
{
namespace
{
profiling::Marker s_JobAllocGrowMarker(profiling::kProfilerCategoryMemory, "JobAlloc.Grow", 0);
} // namespace

void* LocalLowLevelAllocatorProxy::allocate(size_t size)
{
    ProfilerMarkerScope sample(s_JobAllocGrowMarker);
    void* block = m_Allocator.ReserveMemoryBlock(m_Allocator.GetAlignedSize(size));
    if (block == nullptr)
        return nullptr;
    if (m_Allocator.CommitMemory(block, size) == 0)
    {
        m_Allocator.ReleaseMemoryBlock(block, size);
        return nullptr;
    }
    return block;
}

void LocalLowLevelAllocatorProxy::deallocate(void* block, size_t size)
{
    m_Allocator.DecommitMemory(block, size);
    m_Allocator.ReleaseMemoryBlock(block, size);
}
} // namespace detail
} // namespace OxlenClassic
