#include "Runtime/Utilities/HeapSuballocator.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kMaxAlignmentBits = 31;

bool IsPowerOfTwo(uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

unsigned long long Printable(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

bool IsValidRange(const HeapBlock& block, const char* operation)
{
    if (block.begin < block.end)
        return true;
    ErrorStringMsg("HeapSuballocator: cannot %s [%llu, %llu): not a valid range", operation, Printable(block.begin),
                   Printable(block.end));
    return false;
}

bool Inconsistent(const char* what)
{
    ErrorStringMsg("HeapSuballocator: inconsistent internal state: %s", what);
    return false;
}
} // namespace

uint32_t HeapSizeKey::AlignmentBitsOf(uint64_t offset)
{
    if (offset == 0)
        return kMaxAlignmentBits;
    return std::min(static_cast<uint32_t>(__builtin_ctzll(offset)), kMaxAlignmentBits);
}

HeapSuballocator::HeapSuballocator(uint64_t size, uint32_t minimumAlignment)
    : m_HeapSize(0), m_FreeBytes(0), m_MinimumAlignment(minimumAlignment == 0 ? 1 : minimumAlignment),
      m_SizeClasses(kMemSTL), m_Endpoints(kMemHashMap), m_Allocated(kMemHashMap)
{
    if (!IsPowerOfTwo(m_MinimumAlignment))
    {
        const uint32_t rounded = m_MinimumAlignment > (uint32_t(1) << 31)
                                     ? uint32_t(1) << 31
                                     : uint32_t(1) << (32 - __builtin_clz(m_MinimumAlignment));
        ErrorStringMsg("HeapSuballocator: minimum alignment %u is not a power of two; using %u", m_MinimumAlignment,
                       rounded);
        m_MinimumAlignment = rounded;
    }
    TryResizeHeap(size);
}

void HeapSizeClass::Push(const HeapBlock& block)
{
    m_Blocks.push_back(block);
    std::push_heap(m_Blocks.begin(), m_Blocks.end(), SmallestAddressFirst());
}

void HeapSizeClass::PopLowest()
{
    std::pop_heap(m_Blocks.begin(), m_Blocks.end(), SmallestAddressFirst());
    m_Blocks.pop_back();
}

void HeapSizeClass::Remove(const HeapBlock& block)
{
    HeapBlock* found = std::find(m_Blocks.begin(), m_Blocks.end(), block);
    if (found == m_Blocks.end())
        return;
    *found = m_Blocks.back();
    m_Blocks.pop_back();
    std::make_heap(m_Blocks.begin(), m_Blocks.end(), SmallestAddressFirst());
}

void HeapSuballocator::InsertFreeBlock(const HeapBlock& block)
{
    m_SizeClasses[HeapSizeKey::Make(block.size(), HeapSizeKey::AlignmentBitsOf(block.begin))].Push(block);
    m_Endpoints.insert(block.begin, block.end);
    m_Endpoints.insert(block.end, block.begin);
    m_FreeBytes += block.size();
}

void HeapSuballocator::RemoveFreeBlock(const HeapBlock& block)
{
    const auto sizeClass =
        m_SizeClasses.find(HeapSizeKey::Make(block.size(), HeapSizeKey::AlignmentBitsOf(block.begin)));
    sizeClass->second.Remove(block);
    if (sizeClass->second.empty())
        m_SizeClasses.erase(sizeClass);
    m_Endpoints.erase(block.begin);
    m_Endpoints.erase(block.end);
    m_FreeBytes -= block.size();
}

HeapBlock HeapSuballocator::FreeBlockBeginningAt(uint64_t offset) const
{
    // A key maps a begin to a larger end and an end to a smaller begin.
    const auto found = m_Endpoints.find(offset);
    if (found == m_Endpoints.end() || found->second < offset)
        return kInvalidHeapBlock;
    return {offset, found->second};
}

HeapBlock HeapSuballocator::FreeBlockContaining(const HeapBlock& block) const
{
    for (const auto& endpoint : m_Endpoints)
    {
        if (endpoint.second > endpoint.first && endpoint.first <= block.begin && block.end <= endpoint.second)
            return {endpoint.first, endpoint.second};
    }
    return kInvalidHeapBlock;
}

void HeapSuballocator::ReleaseRange(uint64_t begin, uint64_t end)
{
    if (begin >= end)
        return;
    const auto left = m_Endpoints.find(begin);
    if (left != m_Endpoints.end() && left->second < begin)
    {
        const HeapBlock neighbour = {left->second, begin};
        RemoveFreeBlock(neighbour);
        begin = neighbour.begin;
    }
    const HeapBlock right = FreeBlockBeginningAt(end);
    if (right != kInvalidHeapBlock)
    {
        RemoveFreeBlock(right);
        end = right.end;
    }
    InsertFreeBlock({begin, end});
}

bool HeapSuballocator::IsAllocatedBlock(const HeapBlock& block, const char* operation) const
{
    const auto found = m_Allocated.find(block.begin);
    if (found != m_Allocated.end() && found->second == block.end)
        return true;
    ErrorStringMsg("HeapSuballocator: cannot %s [%llu, %llu): not an allocated block", operation,
                   Printable(block.begin), Printable(block.end));
    return false;
}

HeapBlock HeapSuballocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (size == 0)
    {
        ErrorString("HeapSuballocator: cannot allocate 0 bytes");
        return kInvalidHeapBlock;
    }
    alignment = std::max<uint64_t>(alignment, m_MinimumAlignment);
    if (!IsPowerOfTwo(alignment) || alignment > kMaxAlignment)
    {
        ErrorStringMsg("HeapSuballocator: alignment %llu is not a power of two of at most 2^31", Printable(alignment));
        return kInvalidHeapBlock;
    }
    if (size > m_HeapSize)
        return kInvalidHeapBlock;
    size = (size + alignment - 1) & ~(alignment - 1);
    const uint32_t a = static_cast<uint32_t>(__builtin_ctzll(alignment));

    auto sizeClass = std::lower_bound(m_SizeClasses.begin(), m_SizeClasses.end(), HeapSizeKey::Make(size, a),
                                      [](const auto& entry, HeapSizeKey key) { return entry.first < key; });
    for (; sizeClass != m_SizeClasses.end(); ++sizeClass)
    {
        // A begin aligned to 2^k but not to 2^a needs at most 2^a - 2^k bytes of padding.
        const uint32_t k = sizeClass->first.alignmentBits();
        const uint64_t needed = k < a ? size + ((uint64_t(1) << a) - (uint64_t(1) << k)) : size;
        if (sizeClass->first.size() >= needed)
            break;
    }
    if (sizeClass == m_SizeClasses.end())
        return kInvalidHeapBlock;

    const HeapBlock free = sizeClass->second.Lowest();
    sizeClass->second.PopLowest();
    if (sizeClass->second.empty())
        m_SizeClasses.erase(sizeClass);
    m_Endpoints.erase(free.begin);
    m_Endpoints.erase(free.end);
    m_FreeBytes -= free.size();
    const uint64_t begin = (free.begin + alignment - 1) & ~(alignment - 1);
    ReleaseRange(free.begin, begin);
    ReleaseRange(begin + size, free.end);
    m_Allocated.insert(begin, begin + size);
    return {begin, begin + size};
}

void HeapSuballocator::Release(const HeapBlock& block)
{
    if (!IsAllocatedBlock(block, "release"))
        return;
    m_Allocated.erase(block.begin);
    ReleaseRange(block.begin, block.end);
}

HeapBlock HeapSuballocator::TryReallocate(const HeapBlock& block, uint64_t newSize)
{
    if (!IsAllocatedBlock(block, "reallocate"))
        return kInvalidHeapBlock;
    if (newSize == 0)
    {
        ErrorString("HeapSuballocator: cannot reallocate to 0 bytes");
        return kInvalidHeapBlock;
    }
    if (newSize > m_HeapSize - block.begin)
        return kInvalidHeapBlock;
    const uint64_t newEnd = block.begin + newSize;
    if (newEnd < block.end)
        ReleaseRange(newEnd, block.end);
    else if (newEnd > block.end)
    {
        const HeapBlock next = FreeBlockBeginningAt(block.end);
        if (next == kInvalidHeapBlock || next.end < newEnd)
            return kInvalidHeapBlock;
        RemoveFreeBlock(next);
        ReleaseRange(newEnd, next.end);
    }
    m_Allocated.find(block.begin)->second = newEnd;
    return {block.begin, newEnd};
}

bool HeapSuballocator::TryResizeHeap(uint64_t newSize)
{
    if (newSize > kMaxHeapSize)
    {
        ErrorStringMsg("HeapSuballocator: cannot resize the heap to %llu bytes: more than %llu", Printable(newSize),
                       Printable(kMaxHeapSize));
        return false;
    }
    if (newSize < m_HeapSize)
    {
        const auto last = m_Endpoints.find(m_HeapSize);
        if (last == m_Endpoints.end() || last->second > newSize)
            return false;
        const HeapBlock tail = {last->second, m_HeapSize};
        RemoveFreeBlock(tail);
        ReleaseRange(tail.begin, newSize);
    }
    else
        ReleaseRange(m_HeapSize, newSize);
    m_HeapSize = newSize;
    return true;
}

bool HeapSuballocator::IsFree(const HeapBlock& block) const
{
    return IsValidRange(block, "query") && FreeBlockContaining(block) != kInvalidHeapBlock;
}

bool HeapSuballocator::TryMarkBlockAsAllocated(const HeapBlock& block)
{
    if (!IsValidRange(block, "mark"))
        return false;
    const HeapBlock container = FreeBlockContaining(block);
    if (container == kInvalidHeapBlock)
        return false;
    RemoveFreeBlock(container);
    ReleaseRange(container.begin, block.begin);
    ReleaseRange(block.end, container.end);
    m_Allocated.insert(block.begin, block.end);
    return true;
}

bool HeapSuballocator::ValidateInternalState() const
{
    uint64_t freeBytes = 0;
    size_t blockCount = 0;
    for (const auto& [key, sizeClass] : m_SizeClasses)
    {
        const dynamic_array<HeapBlock>& blocks = sizeClass.GetBlocks();
        if (blocks.empty())
            return Inconsistent("an empty size class");
        if (!std::is_heap(blocks.begin(), blocks.end(), SmallestAddressFirst()))
            return Inconsistent("a size class is not a heap");
        for (const HeapBlock& block : blocks)
        {
            if (block.begin >= block.end || block.end > m_HeapSize)
                return Inconsistent("a free block outside the heap");
            if (HeapSizeKey::Make(block.size(), HeapSizeKey::AlignmentBitsOf(block.begin)) != key)
                return Inconsistent("a free block in the wrong size class");
            const auto begin = m_Endpoints.find(block.begin);
            const auto end = m_Endpoints.find(block.end);
            if (begin == m_Endpoints.end() || begin->second != block.end || end == m_Endpoints.end() ||
                end->second != block.begin)
                return Inconsistent("a free block without its endpoints");
            freeBytes += block.size();
            ++blockCount;
        }
    }
    // Adjacent free blocks would share an endpoint key, so this also finds unmerged neighbours.
    if (m_Endpoints.size() != 2 * blockCount)
        return Inconsistent("endpoints of no free block");
    if (freeBytes != m_FreeBytes)
        return Inconsistent("the free byte count differs from the free blocks");
    return true;
}
