#pragma once
// CachedWriter: writes the stream of a binary transfer into a block sink (CacheWriterBase). It keeps
// one block locked between InitWrite and CompleteWriting and copies values into it; only writes that
// do not fit take the slow path, which asks a growing sink for room first. Used by one thread at a
// time.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Position 0, block 0 locked.
    void InitWrite(CacheWriterBase& sink);
    // Unlocks the block; the sink's answer to keeping exactly the bytes written.
    [[nodiscard]] bool CompleteWriting();

    void Write(const void* data, size_t size)
    {
        if (size <= size_t(m_BlockEnd - m_Cursor))
        {
            if (size != 0)
                memcpy(m_Cursor, data, size);
            m_Cursor += size;
            return;
        }
        WriteSlow(data, size);
    }
    // Zero bytes up to the next multiple of 4 (16) of the position in the block.
    void Align4Write() { AlignWrite(4); }
    void Align16Write() { AlignWrite(16); }
    // Room for `size` more bytes in the locked block, when the sink can grow it.
    void PreallocateForWrite(size_t size);

    void SetPosition(VFS::FileSize position);
    VFS::FileSize GetPosition() const;

private:
    void WriteSlow(const void* data, size_t size);
    void AlignWrite(size_t alignment);
    void LockBlock(size_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    size_t m_LockedBlock = 0;
    CacheWriterBase* m_Sink = nullptr;
    bool m_DirectWrite = false;
};
