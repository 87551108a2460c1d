// The native allocation steps of MemorySnapshotProcess: memory labels, allocation roots, graphics
// resources, allocators, and the walk of every allocator's regions and allocations.
#include <cstring>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfiler.h"

using namespace memoryprofiling;

namespace
{
constexpr uint32_t kNativeAllocationMagic0 = 0x0324ABAA;
constexpr uint32_t kNativeAllocationMagic1 = 0x3734BEEF;
constexpr uint32_t kLabelsBeginMagic = 0x1234EFAB;
constexpr uint32_t kLabelsEndMagic = 0x4321BAFE;
constexpr uint32_t kRootBeginMagic = 0x5674AAAA;
constexpr uint32_t kRootAreaMagic = 0x7589AEAA;
constexpr uint32_t kRootObjectMagic = 0x4374BEAA;
constexpr uint32_t kRootSizeMagic = 0x8883CEAA;
constexpr uint32_t kRootEndMagic = 0x4638AEEF;
constexpr uint32_t kGfxResourcesMagic = 0x1638EFAB;
constexpr uint32_t kAllocatorsMagic = 0xFD34EFAB;
constexpr uint32_t kRegionBeginTag = 0x5674AAEA;
constexpr uint32_t kAllocationTag = 0x27638EEF;
constexpr uint32_t kRegionEndTag = 0x7653AEEA;
constexpr uint32_t kSiteTag = 0x3283AFAA;
constexpr uint32_t kSitesEndTag = 0x2334AADA;
constexpr uint32_t kCallStacksBeginMagic = 0x8738ACAA;
constexpr uint32_t kCallStacksEndMagic = 0x8376ECAA;
constexpr uint32_t kNativeAllocationFooterMagic = 0x4525EDFF;

// The id the file uses for a root: 0 for none, else salt << 32 plus index + 1.
uint64_t RootReferenceId(AllocationRootWithSalt root)
{
    return root.IsEmpty() ? 0 : (uint64_t(root.m_Salt) << 32) + uint64_t(root.m_RootReferenceIndex) + 1;
}

// The allocator that reports a label's allocator identifier: the graphics thread's and the thread
// label are reported with the labels they stand for.
MemLabelIdentifier LabelForAllocatorIdentifier(int32_t label)
{
    if (label == kMemGfxThreadId)
        return kMemGPUMemoryId;
    if (label == kMemThreadId)
        return kMemDefaultId;
    return static_cast<MemLabelIdentifier>(label);
}

// The bytes a streamed capture produces while the heaps are locked, held in the capture's own memory
// until they may leave: sending allocates and frees under the connection's label (its ring grows on
// the sending thread and is freed by the socket's thread, which would wait at the lock while the
// ring fills).
class HeldStream
{
public:
    static constexpr size_t kChunkSize = 65536;

    explicit HeldStream(const MemLabelId& label) : m_Label(label), m_Chunks(label) {}
    ~HeldStream()
    {
        for (const Chunk& chunk : m_Chunks)
            OXLEN_FREE(m_Label, chunk.data);
    }
    HeldStream(const HeldStream&) = delete;
    HeldStream& operator=(const HeldStream&) = delete;

    static void Hold(const void* data, size_t size, void* userData)
    {
        HeldStream& held = *static_cast<HeldStream*>(userData);
        void* copy = OXLEN_MALLOC(held.m_Label, size);
        memcpy(copy, data, size);
        held.m_Chunks.push_back({copy, size});
    }

    // Hands everything held to the output, in order.
    void Release(BufferSerializeState& output)
    {
        for (Chunk& chunk : m_Chunks)
        {
            output.WriteToBufferArray(chunk.data, chunk.size);
            OXLEN_FREE(m_Label, chunk.data);
        }
        m_Chunks.clear();
    }

private:
    struct Chunk
    {
        void* data;
        size_t size;
    };

    MemLabelId m_Label;
    dynamic_array<Chunk> m_Chunks;
};

// The allocators a snapshot reports: the manager's list, then the three outside it.
void CollectAllocators(dynamic_array<BaseAllocator*>& out)
{
    MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
    const int count = manager->GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        if (BaseAllocator* allocator = manager->GetAllocatorAtIndex(i))
            out.push_back(allocator);
    }
    for (BaseAllocator* allocator :
         {manager->GetSystemAllocator(), manager->GetSharedBucketAllocator(), manager->GetProfilerBucketAllocator()})
    {
        if (allocator != nullptr)
            out.push_back(allocator);
    }
}
} // namespace

bool MemorySnapshotProcess::SerializeNativeAllocationHeader()
{
    if (!BeginStep("Native Allocation Header"))
        return false;
    SerializeMagicBytes(kNativeAllocationMagic0);
    SerializeMagicBytes(kNativeAllocationMagic1);
    uint32_t version = kNativeAllocationVersion;
    Serialize(version);
    if (!m_Failed && version > kNativeAllocationVersion)
    {
        ErrorString("Could not deserialize memory fragmentation snapshot because its version is higher than supported "
                    "by this Editor build");
        Fail();
    }
    return !m_Failed;
}

void MemorySnapshotProcess::SerializeMemoryLabels()
{
    if (!BeginStep("Native Allocation Labels"))
        return;
    MemoryManager* manager = IsLive() ? MemoryManager::InitializeMemoryLazily() : nullptr;
    SerializeMagicBytes(kLabelsBeginMagic);
    uint32_t count = kMemLabelCount;
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        const MemLabelId label(static_cast<MemLabelIdentifier>(i));
        SerializeText(manager != nullptr ? MemoryManager::GetMemcatName(label) : nullptr, kEntryMemoryLabelName);
        if (m_Version > 11)
        {
            uint64_t bytes = manager != nullptr ? manager->GetAllocatedMemory(label) : 0;
            Serialize(bytes, kEntryMemoryLabelAllocatedBytes);
        }
        if (m_Version > 13)
        {
            const BaseAllocator* allocator =
                manager != nullptr ? manager->GetAllocator(MemLabelId(LabelForAllocatorIdentifier(int32_t(i))))
                                   : nullptr;
            uint32_t identifier = allocator != nullptr ? allocator->GetAllocatorIdentifier() : 0;
            Serialize(identifier, kEntryMemoryLabelAllocatorIdentifier);
        }
    }
    SerializeMagicBytes(kLabelsEndMagic);
}

void MemorySnapshotProcess::SerializeRootReferences()
{
    if (!BeginStep("Native Root References"))
        return;
    dynamic_array<MemoryProfiler::RootAllocationInfo> roots(m_Label);
    if (IsLive() && MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->GetRootAllocationInfos(roots);
    uint32_t count = static_cast<uint32_t>(roots.size() + 1);
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        uint64_t id = 0;
        const char* area = nullptr;
        const char* object = nullptr;
        uint64_t size = 0;
        if (IsLive() && i == 0)
        {
            // Everything the allocators do not see: the code and data of the loaded files.
            area = "System";
            object = "ExecutableAndDlls";
            size = uint64_t(systeminfo::GetExecutableSizeMB()) << 20;
        }
        else if (IsLive())
        {
            const MemoryProfiler::RootAllocationInfo& root = roots[i - 1];
            id = RootReferenceId({root.salt, root.index});
            area = root.areaName;
            object = root.objectName;
            size = root.accumulatedSize;
        }
        SerializeMagicBytes(kRootBeginMagic);
        Serialize(id, kEntryNativeRootReferenceId);
        SerializeMagicBytes(kRootAreaMagic);
        SerializeText(area, kEntryNativeRootAreaName);
        SerializeMagicBytes(kRootObjectMagic);
        SerializeText(object, kEntryNativeRootObjectName);
        SerializeMagicBytes(kRootSizeMagic);
        Serialize(size, kEntryNativeRootAccumulatedSize);
        SerializeMagicBytes(kRootEndMagic);
    }
}

void MemorySnapshotProcess::SerializeGfxResources()
{
    if (!BeginStep("Native Gfx Resource References"))
        return;
    dynamic_array<MemoryProfiler::GfxResourceRootInfo> resources(m_Label);
    if (IsLive() && MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->GetGfxResourceInfo(resources);
    SerializeMagicBytes(kGfxResourcesMagic);
    uint32_t count = static_cast<uint32_t>(resources.size());
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        const bool live = IsLive();
        uint64_t id = live ? resources[i].gfxResourceId : 0;
        uint64_t relatedSize = live ? resources[i].relatedSize : 0;
        uint64_t rootId = live ? RootReferenceId(resources[i].root) : 0;
        Serialize(id, kEntryGfxResourceId);
        Serialize(relatedSize, kEntryGfxResourceRelatedSize);
        Serialize(rootId, kEntryGfxResourceRootReferenceId);
    }
}

void MemorySnapshotProcess::SerializeAllocators()
{
    if (!BeginStep("Native Allocators"))
        return;
    dynamic_array<BaseAllocator*> allocators(m_Label);
    if (IsLive())
        CollectAllocators(allocators);
    SerializeMagicBytes(kAllocatorsMagic);
    uint32_t count = static_cast<uint32_t>(allocators.size());
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        const BaseAllocator* allocator = IsLive() ? allocators[i] : nullptr;
        SerializeText(allocator != nullptr ? allocator->GetName() : nullptr, kEntryAllocatorName);
        uint32_t identifier = allocator != nullptr ? allocator->GetAllocatorIdentifier() : 0;
        Serialize(identifier, kEntryAllocatorIdentifier);
        uint64_t allocated = allocator != nullptr ? allocator->GetAllocatedMemorySize() : 0;
        uint64_t reserved = allocator != nullptr ? allocator->GetReservedMemorySize() : 0;
        uint64_t bookKeeping = allocator != nullptr ? allocator->GetBookKeepingMemorySize() : 0;
        uint64_t peak = allocator != nullptr ? allocator->GetPeakAllocatedMemorySize() : 0;
        uint64_t allocations = allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
        uint32_t flags = 0;
        Serialize(allocated, kEntryAllocatorAllocatedBytes);
        Serialize(reserved, kEntryAllocatorReservedBytes);
        Serialize(bookKeeping, kEntryAllocatorBookKeepingBytes);
        Serialize(peak, kEntryAllocatorPeakAllocatedBytes);
        Serialize(allocations, kEntryAllocatorAllocationCount);
        Serialize(flags, kEntryAllocatorFlags);
    }
}

// The tags that open each region, allocation and region end are written here when live; when
// reading, the loop that dispatches on them has consumed them already.
void MemorySnapshotProcess::BeginRegion(const char* name, uint64_t address, uint64_t size)
{
    if (IsLive())
        SerializeMagicBytes(kRegionBeginTag);
    SerializeText(name, kEntryNativeMemoryRegionName);
    Serialize(address, kEntryNativeMemoryRegionAddress);
    Serialize(size, kEntryNativeMemoryRegionSize);
    int32_t parent = m_RegionStack.empty() ? -1 : static_cast<int32_t>(m_RegionStack.back().regionIndex);
    AddFileEntry(kEntryNativeMemoryRegionParentIndex, &parent, sizeof(parent));
    AddFileEntry(kEntryNativeMemoryRegionFirstAllocationIndex, &m_AllocationCounter, sizeof(m_AllocationCounter));
    const uint32_t index = static_cast<uint32_t>(m_RegionAllocationCounts.size());
    m_RegionAllocationCounts.push_back(0);
    m_RegionStack.push_back({index, m_AllocationCounter});
}

void MemorySnapshotProcess::RecordAllocation(uint64_t address, uint64_t size, uint64_t rootId, uint32_t overhead,
                                             uint32_t padding)
{
    if (IsLive())
        SerializeMagicBytes(kAllocationTag);
    Serialize(address, kEntryNativeAllocationAddress);
    Serialize(size, kEntryNativeAllocationSize);
    Serialize(rootId, kEntryNativeAllocationRootReferenceId);
    Serialize(overhead, kEntryNativeAllocationOverhead);
    Serialize(padding, kEntryNativeAllocationPadding);
    uint64_t reserved = 0;
    Serialize(reserved, kEntryNativeAllocationReserved);
    int32_t site = -1;
    Serialize(site);
    uint32_t region = m_RegionStack.empty() ? 0 : m_RegionStack.back().regionIndex;
    AddFileEntry(kEntryNativeAllocationRegionIndex, &region, sizeof(region));
    ++m_AllocationCounter;
}

void MemorySnapshotProcess::EndRegion()
{
    // A walk or a stream that ends more regions than it began.
    if (m_RegionStack.empty())
    {
        Fail();
        return;
    }
    const RegionStackEntry entry = m_RegionStack.back();
    m_RegionStack.pop_back();
    m_RegionAllocationCounts[entry.regionIndex] = m_AllocationCounter - entry.allocationCountAtBegin;
    if (IsLive())
        SerializeMagicBytes(kRegionEndTag);
}

void MemorySnapshotProcess::OnWalkAllocation(void*, size_t, void* const*, size_t,
                                             const BaseAllocator::AllocationReportingData& data)
{
    AllocationRootWithSalt root = AllocationRootWithSalt::kNoRoot;
    if (data.profilerHeader != nullptr)
        memcpy(&root, data.profilerHeader, sizeof(root));
    s_CaptureInstance->RecordAllocation(reinterpret_cast<uintptr_t>(data.blockStart), data.blockSize,
                                        RootReferenceId(root), static_cast<uint32_t>(data.overhead), data.padding);
}

void MemorySnapshotProcess::OnWalkRegionBegin(const BaseAllocator::MemoryRegionReportingData& region)
{
    s_CaptureInstance->BeginRegion(region.name, reinterpret_cast<uintptr_t>(region.start), region.size);
}

void MemorySnapshotProcess::OnWalkRegionEnd()
{
    s_CaptureInstance->EndRegion();
}

void MemorySnapshotProcess::SerializeMemoryRegions()
{
    if (!BeginStep("Native Memory Region"))
        return;
    m_RegionAllocationCounts.clear();
    m_RegionStack.clear();
    m_AllocationCounter = 0;
    if (IsLive())
        WalkAllocators();
    else
        ReadMemoryRegions();
    for (uint32_t count : m_RegionAllocationCounts)
        AddFileEntry(kEntryNativeMemoryRegionAllocationCount, &count, sizeof(count));
}

void MemorySnapshotProcess::WalkAllocators()
{
    MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
    dynamic_array<BaseAllocator*> walked(m_Label);
    if (BaseAllocator* bucket = manager->GetSharedBucketAllocator())
        walked.push_back(bucket);
    const int count = manager->GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        if (BaseAllocator* allocator = manager->GetAllocatorAtIndex(i))
            walked.push_back(allocator);
    }
    // Nothing may allocate or free on the walked heaps meanwhile, except this capture under its
    // own label (its allocator is exempt from the lock). A stream to the tool waits meanwhile.
    HeldStream held(m_Label);
    BufferSerializeState holding(HeldStream::kChunkSize, m_Label, &HeldStream::Hold, &held);
    BufferSerializeState* output = m_Output;
    if (m_Mode == kModeStreamOut)
        m_Output = &holding;
    MemoryManager::LockAllOperations(nullptr);
    s_CaptureInstance = this;
    BeginRegion("Allocators", 0, 0);
    for (BaseAllocator* allocator : walked)
    {
        BeginRegion(allocator->GetName(), 0, 0);
        allocator->WalkAllocations(&OnWalkAllocation, &OnWalkRegionBegin, &OnWalkRegionEnd);
        EndRegion();
    }
    EndRegion();
    s_CaptureInstance = nullptr;
    MemoryManager::UnlockAllOperations();
    if (m_Mode == kModeStreamOut)
    {
        holding.FlushBuffer();
        m_Output = output;
        held.Release(*output);
    }
}

void MemorySnapshotProcess::ReadMemoryRegions()
{
    do
    {
        uint32_t tag = 0;
        if (!Serialize(tag))
            return;
        if (tag == kAllocationTag)
            RecordAllocation(0, 0, 0, 0, 0);
        else if (tag == kRegionBeginTag)
            BeginRegion(nullptr, 0, 0);
        else if (tag == kRegionEndTag)
            EndRegion();
        else
            Fail();
    } while (!m_Failed && !m_RegionStack.empty() && !m_Writer->IsAborted());
}

void MemorySnapshotProcess::SerializeAllocationSites()
{
    // Captures never record sites (their flag is dropped): only a stream that carries them has any.
    if (!BeginStep("Native Allocation Sites"))
        return;
    for (;;)
    {
        uint32_t tag = 0;
        if (!Serialize(tag) || tag == kSitesEndTag)
            return;
        if (tag != kSiteTag)
        {
            Fail();
            return;
        }
        uint64_t id = 0;
        uint32_t label = 0;
        uint32_t frames = 0;
        Serialize(id, kEntryAllocationSiteId);
        Serialize(label, kEntryAllocationSiteMemoryLabel);
        if (!Serialize(frames) ||
            !m_Writer->StreamEntryData(*m_Input, size_t(frames) * 8, kEntryAllocationSiteCallStack))
        {
            Fail();
            return;
        }
    }
}

void MemorySnapshotProcess::SerializeCallStacks()
{
    if (!BeginStep("Native Callstacks"))
        return;
    SerializeMagicBytes(kCallStacksBeginMagic);
    uint32_t count = 0;
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        uint64_t address = 0;
        Serialize(address, kEntryCallStackSymbolAddress);
        SerializeData(nullptr, 0, kEntryCallStackSymbolText);
    }
    SerializeMagicBytes(kCallStacksEndMagic);
}

void MemorySnapshotProcess::SerializeNativeAllocations()
{
    if (!SerializeNativeAllocationHeader())
        return;
    SerializeMemoryLabels();
    SerializeRootReferences();
    if (m_Version > 13)
    {
        SerializeGfxResources();
        SerializeAllocators();
    }
    SerializeMemoryRegions();
    if ((m_Flags & kCaptureNativeAllocationSites) != 0)
        SerializeAllocationSites();
    if ((m_Flags & kCaptureNativeStackTraces) != 0)
        SerializeCallStacks();
    if (BeginStep("Native Allocation Footer"))
        SerializeMagicBytes(kNativeAllocationFooterMagic);
}
