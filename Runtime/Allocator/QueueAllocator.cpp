#include "Runtime/Allocator/QueueAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kHeaderSize = 8;
} // namespace

QueueAllocator::QueueAllocator(uint32_t capacity, const MemLabelId& label) : m_Label(label)
{
    const uint32_t rounded = static_cast<uint32_t>((uint64_t(capacity) + 3) & ~uint64_t(3));
    m_Buffer = static_cast<char*>(malloc_internal(rounded, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    // Without a buffer the ring has no room at all.
    m_Capacity = m_Buffer != nullptr ? rounded : 0;
}

QueueAllocator::~QueueAllocator()
{
    ClearFreedAllocations(false);
    free_alloc_internal(m_Buffer, m_Label, __FILE__, __LINE__);
}

bool QueueAllocator::FindPlace(uint32_t size, uint32_t& offset) const
{
    if (m_Oldest == nullptr)
    {
        offset = 0;
        return size <= m_Capacity;
    }
    const uint32_t end = OffsetOf(m_Newest) + m_Newest->totalSize;
    const uint32_t oldestOffset = OffsetOf(m_Oldest);
    if (m_Newest < m_Oldest)
    {
        // Wrapped: the only gap lies between the newest and the oldest block.
        offset = end;
        return oldestOffset - end >= size;
    }
    if (m_Capacity - end >= size)
    {
        offset = end;
        return true;
    }
    offset = 0;
    return size <= oldestOffset;
}

void* QueueAllocator::Alloc(size_t size)
{
    ClearFreedAllocations(false);
    if (size > m_Capacity)
        return nullptr;
    // Payload rounded up to 4, plus the header.
    const uint32_t total = static_cast<uint32_t>((size + kHeaderSize + 3) & ~size_t(3));
    uint32_t offset;
    if (!FindPlace(total, offset))
        return nullptr;

    BlockHeader* header = HeaderAt(offset);
    *header = BlockHeader{kMarker, 0, 0, total};
    if (m_Oldest != nullptr)
    {
        if (offset == 0)
            m_Newest->wrap = 1;
    }
    else
    {
        m_Oldest = header;
    }
    m_Newest = header;
    return reinterpret_cast<char*>(header) + kHeaderSize;
}

void QueueAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    // Only a pointer this ring handed out may be marked: anything else would flip a byte of
    // another block or of foreign memory.
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t buffer = reinterpret_cast<uintptr_t>(m_Buffer);
    const bool inRing =
        address >= buffer + kHeaderSize && address <= buffer + m_Capacity && (address - buffer) % 4 == 0;
    BlockHeader* header = inRing ? HeaderAt(static_cast<uint32_t>(address - buffer - kHeaderSize)) : nullptr;
    if (header == nullptr || header->marker != kMarker)
    {
        ErrorString("QueueAllocator: freeing a pointer that the queue did not allocate.");
        return;
    }
    header->freed = 1;
}

bool QueueAllocator::ReleasePendingFreedBlocks()
{
    ClearFreedAllocations(false);
    return m_Oldest == nullptr;
}

void QueueAllocator::FreeAll()
{
    ClearFreedAllocations(true);
}

void QueueAllocator::ClearFreedAllocations(bool all)
{
    if (m_Oldest == nullptr)
    {
        m_Newest = nullptr;
        return;
    }
    while (all || m_Oldest->freed)
    {
        if (m_Oldest == m_Newest)
        {
            m_Oldest = nullptr;
            m_Newest = nullptr;
            return;
        }
        m_Oldest = m_Oldest->wrap ? HeaderAt(0) : HeaderAt(OffsetOf(m_Oldest) + m_Oldest->totalSize);
    }
}
