#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ReadFileCache.h"

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_RangeBegin = position;
    m_RangeEnd = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    m_OutOfBounds = false;
    LockBlock(position / m_BlockSize);
    m_Cursor = m_BlockBegin;
    SetPosition(position);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_LockedBlock >= 0)
        m_Source->UnlockCacheBlock(size_t(m_LockedBlock));
    m_LockedBlock = -1;
    return position;
}

void CachedReader::LockBlock(size_t block)
{
    m_LockedBlock = int(block);
    m_Source->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    // The range ends inside or before this block: the bytes behind it are not this read's.
    const size_t blockStart = block * m_BlockSize;
    const size_t inRange = m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0;
    if (inRange < size_t(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + inRange;
}

void CachedReader::SetPosition(size_t position)
{
    OutOfBoundsError(position, 0);
    if (m_OutOfBounds)
        return;
    const size_t block = position / m_BlockSize;
    if (int(block) != m_LockedBlock)
    {
        if (m_LockedBlock >= 0)
            m_Source->UnlockCacheBlock(size_t(m_LockedBlock));
        LockBlock(block);
    }
    m_Cursor = m_BlockBegin + (position - block * m_BlockSize);
}

size_t CachedReader::GetRemainingBytes() const
{
    const size_t end = std::min(m_RangeEnd, m_Source->GetFileLength());
    const size_t position = GetPosition();
    return position < end ? end - position : 0;
}

void CachedReader::Skip(size_t size)
{
    if (m_Cursor <= m_BlockEnd && size <= size_t(m_BlockEnd - m_Cursor))
        m_Cursor += size;
    else
        SetPosition(GetPosition() + size);
}

void CachedReader::Align4Read()
{
    const size_t offset = size_t(m_Cursor - m_BlockBegin);
    m_Cursor = m_BlockBegin + ((offset + 3) & ~size_t(3));
}

void CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return;
    const size_t length = m_Source->GetFileLength();
    const bool violations[] = {
        size > length || position > length - size,
        size > m_RangeEnd || position > m_RangeEnd - size,
        position < m_RangeBegin,
    };
    for (bool violated : violations)
    {
        if (!violated)
            continue;
        const core::string path = GetNicePath(*m_Source);
        ErrorStringMsg("The file '%s' is corrupted! Remove it and launch oxlen again!\n[Position out of bounds!]",
                       path.c_str());
        m_OutOfBounds = true;
    }
}

void CachedReader::CopyFromBlock(uint8_t* data, size_t size)
{
    const size_t valid = m_Cursor < m_BlockEnd ? std::min(size, size_t(m_BlockEnd - m_Cursor)) : 0;
    if (valid != 0)
        memcpy(data, m_Cursor, valid);
    memset(data + valid, 0, size - valid);
    m_Cursor += size;
}

void CachedReader::ReadSlow(void* data, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBounds)
    {
        memset(out, 0, size);
        return;
    }
    // The rest of the block the cursor is in.
    const size_t offset = position % m_BlockSize;
    if (offset != 0)
    {
        const size_t n = std::min(m_BlockSize - offset, size);
        CopyFromBlock(out, n);
        out += n;
        position += n;
        size -= n;
    }
    // Whole blocks straight from the source into the destination.
    if (size >= m_BlockSize)
    {
        const size_t direct = size - size % m_BlockSize;
        m_Source->DirectRead(out, position, direct);
        out += direct;
        position += direct;
        size -= direct;
        SetPosition(position);
    }
    while (size != 0)
    {
        const size_t n = std::min(m_BlockSize, size);
        UpdateReadCache(out, n, position);
        out += n;
        position += n;
        size -= n;
    }
}

void CachedReader::ReadAt(void* data, size_t size, size_t position)
{
    if (size <= m_BlockSize)
    {
        UpdateReadCache(data, size, position);
        return;
    }
    OutOfBoundsError(position, size);
    if (m_OutOfBounds)
    {
        memset(data, 0, size);
        return;
    }
    SetPosition(position);
    ReadSlow(data, size);
}

void CachedReader::UpdateReadCache(void* data, size_t size, size_t position)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    OutOfBoundsError(position, size);
    if (m_OutOfBounds)
    {
        memset(out, 0, size);
        return;
    }
    SetPosition(position);
    const size_t first = std::min(size, m_BlockSize - position % m_BlockSize);
    CopyFromBlock(out, first);
    if (first == size)
        return;
    SetPosition(position + first);
    CopyFromBlock(out + first, size - first);
}
