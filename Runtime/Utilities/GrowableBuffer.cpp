#include "Runtime/Utilities/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

GrowableBuffer::GrowableBuffer(const MemLabelId& label, size_t initialCapacity, size_t growStep, GrowMode growMode)
    : m_Label(SetCurrentMemoryOwner(label)),
      m_Data(static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Label, initialCapacity, kAlignment))),
      m_Capacity(initialCapacity), m_Size(0), m_GrowStep(growStep), m_GrowMode(growMode)
{
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other, const MemLabelId& label)
    : m_Label(SetCurrentMemoryOwner(label)),
      m_Data(static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Label, other.m_Capacity, kAlignment))),
      m_Capacity(other.m_Capacity), m_Size(other.m_Size), m_GrowStep(other.m_GrowStep), m_GrowMode(other.m_GrowMode)
{
    if (m_Size != 0)
        memcpy(m_Data, other.m_Data, m_Size);
}

GrowableBuffer::~GrowableBuffer()
{
    OXLEN_FREE(m_Label, m_Data);
}

void GrowableBuffer::EnlargeBuffer(size_t start, size_t end)
{
    const size_t extent = end - start;
    size_t capacity = m_Capacity + (extent > m_GrowStep ? extent : m_GrowStep);
    if (m_GrowMode == kGrowModeAddAndDouble)
        capacity *= 2;
    // Alignment padding can place a value beyond the grown capacity; the block must still hold it.
    if (capacity < end)
        capacity = end;
    m_Data = static_cast<uint8_t*>(OXLEN_REALLOC_ALIGNED(m_Label, m_Data, capacity, kAlignment));
    m_Capacity = capacity;
}
