#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Serialize/CacheWriterBase.h"

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_DirectWrite = sink.SupportDirectWrite();
    LockBlock(0);
}

bool CachedWriter::CompleteWriting()
{
    const VFS::FileSize position = GetPosition();
    m_Sink->UnlockCacheBlock(m_LockedBlock);
    return m_Sink->CompleteWriting(size_t(position));
}

void CachedWriter::LockBlock(size_t block)
{
    m_LockedBlock = block;
    m_Sink->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

VFS::FileSize CachedWriter::GetPosition() const
{
    return VFS::FileSize(m_Cursor - m_BlockBegin) + VFS::FileSize(m_LockedBlock) * m_Sink->GetCacheSize();
}

void CachedWriter::SetPosition(VFS::FileSize position)
{
    const size_t blockSize = m_Sink->GetCacheSize();
    const size_t block = size_t(position / blockSize);
    if (block != m_LockedBlock)
    {
        m_Sink->UnlockCacheBlock(m_LockedBlock);
        LockBlock(block);
    }
    m_Cursor = m_BlockBegin + size_t(position % blockSize);
}

void CachedWriter::PreallocateForWrite(size_t size)
{
    const size_t offset = size_t(m_Cursor - m_BlockBegin);
    m_Sink->PreallocateForWrite(m_LockedBlock, &m_BlockBegin, &m_BlockEnd, size);
    m_Cursor = m_BlockBegin + offset;
}

void CachedWriter::AlignWrite(size_t alignment)
{
    static constexpr uint8_t kZeros[16] = {};
    const size_t offset = size_t(m_Cursor - m_BlockBegin);
    Write(kZeros, (alignment - offset % alignment) % alignment);
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t left = size_t(m_BlockEnd - m_Cursor);
    if (left < size)
        PreallocateForWrite(size - left);
    for (;;)
    {
        const size_t n = std::min(size, size_t(m_BlockEnd - m_Cursor));
        if (n != 0)
            memcpy(m_Cursor, in, n);
        m_Cursor += n;
        in += n;
        size -= n;
        if (size == 0)
            return;
        const size_t blockSize = m_Sink->GetCacheSize();
        if (m_DirectWrite && size > blockSize)
        {
            m_Sink->UnlockCacheBlock(m_LockedBlock);
            const size_t blocks = size_t(m_Sink->DirectWrite(in, size));
            in += blocks * blockSize;
            size -= blocks * blockSize;
            LockBlock(m_LockedBlock + blocks + 1);
            continue;
        }
        SetPosition(GetPosition());
        // A sink without room behind the full block ends the write.
        if (m_BlockBegin == m_BlockEnd)
            return;
    }
}
