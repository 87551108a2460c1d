#include "Runtime/Allocator/BatchAllocator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint64_t kCacheLineSize = 64;

uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

void BatchAllocator::AllocateInternal(uintptr_t target, int parent, size_t elementSize, size_t count, size_t alignment)
{
    AddEntry(target, parent, elementSize * count, alignment, 0);
}

void BatchAllocator::ReallocateInternal(void** target, size_t elementSize, size_t newCount, size_t oldCount,
                                        size_t alignment)
{
    AddEntry(reinterpret_cast<uintptr_t>(target), -1, elementSize * newCount, alignment,
             elementSize * std::min(newCount, oldCount));
}

void BatchAllocator::AddEntry(uintptr_t target, int parent, size_t size, size_t alignment, size_t copySize)
{
    // The entry table is fixed and Commit reads the parent's offset: a bad entry would write
    // outside the batch.
    if (m_EntryCount == kMaxEntries)
    {
        FatalErrorString("BatchAllocator: more than 64 arrays in one batch.");
        return;
    }
    if (parent < -1 || parent >= static_cast<int64_t>(m_EntryCount))
    {
        FatalErrorString("BatchAllocator: a nested array names a parent that was not added before it.");
        return;
    }
    const uint64_t offset = RoundUp(m_TotalSize, alignment);
    m_TotalSize = offset + size;
    m_Alignment = std::max<uint64_t>(m_Alignment, alignment);
    m_Entries[m_EntryCount++] = Entry{target, parent, offset, copySize};
}

void BatchAllocator::PadToCacheLine()
{
    m_TotalSize = RoundUp(m_TotalSize, kCacheLineSize);
    m_Alignment = std::max(m_Alignment, kCacheLineSize);
}

void* BatchAllocator::Commit(const MemLabelId& label, CommitClearMode clearMode)
{
    char* block =
        static_cast<char*>(malloc_internal(m_TotalSize, m_Alignment, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    if (clearMode == kCommitClear)
        memset(block, 0, m_TotalSize);

    for (uint64_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        // Nested slots are plain bytes of the parent's region: read and write them with memcpy.
        char* slot = entry.parent == -1 ? reinterpret_cast<char*>(entry.target)
                                        : block + m_Entries[entry.parent].offset + entry.target;
        char* newArray = block + entry.offset;
        if (entry.copySize != 0)
        {
            const void* oldArray;
            memcpy(&oldArray, slot, sizeof(oldArray));
            memcpy(newArray, oldArray, entry.copySize);
        }
        memcpy(slot, &newArray, sizeof(newArray));
    }
    return block;
}
