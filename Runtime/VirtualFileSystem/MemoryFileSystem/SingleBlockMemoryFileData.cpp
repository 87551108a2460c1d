#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

SingleBlockMemoryFileData::SingleBlockMemoryFileData(const MemLabelId& label, void* data, uint64_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Data(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // An owned buffer is kept even when empty, to be freed with the store.
    if (data != nullptr && (size != 0 || takeOwnership))
    {
        m_Data = static_cast<uint8_t*>(data);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
        if (takeOwnership)
            transfer_ownership(data, label, get_root_reference(this, label));
    }
    else if (size != 0)
    {
        Reserve(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        OXLEN_FREE(GetMemoryLabel(), m_Data);
}

bool SingleBlockMemoryFileData::Grow(uint64_t needed)
{
    // Doubling keeps a file written in small pieces from being copied on every write.
    return needed <= m_Capacity || Reserve(std::max(needed, m_Capacity * 2)) || Reserve(needed);
}

bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    // Requests come from callers' positions: an impossible size fails the write, not the process.
    uint8_t* grown = static_cast<uint8_t*>(malloc_internal(capacity, kDefaultMemoryAlignment, GetMemoryLabel(),
                                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (grown == nullptr)
        return false;
    if (m_Size != 0)
        memcpy(grown, m_Data, m_Size);
    if (m_Owned && m_Data != nullptr)
        OXLEN_FREE(GetMemoryLabel(), m_Data);
    m_Data = grown;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::Lock(void** out)
{
    m_Mutex.Lock();
    *out = m_Size != 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(VFS::FileSize position, uint64_t size, void* out) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    memcpy(out, m_Data + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(VFS::FileSize position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t count = size;
    if (!m_Owned)
        count = position < m_Capacity ? std::min(size, m_Capacity - position) : 0;
    else if (size > UINT64_MAX - position || !Grow(position + size))
        return 0;
    if (count == 0)
        return 0;
    if (position > m_Size)
        memset(m_Data + m_Size, 0, position - m_Size);
    memcpy(m_Data + position, data, count);
    m_Size = std::max(m_Size, position + count);
    return count;
}

void SingleBlockMemoryFileData::SetLength(VFS::FileSize length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!Reserve(length))
        return;
    if (length > m_Size)
        memset(m_Data + m_Size, 0, length - m_Size);
    m_Size = length;
}

VFS::FileSize SingleBlockMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone() const
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy = OXLEN_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, false);
    if (m_Size != 0 && copy->m_Data != nullptr)
    {
        memcpy(copy->m_Data, m_Data, m_Size);
        copy->m_Size = m_Size;
    }
    return copy;
}
