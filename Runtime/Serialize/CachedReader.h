#pragma once
// CachedReader: reads a byte range of a block source (CacheReaderBase) for the binary transfer
// visitors. It keeps one block locked between InitRead and End and copies values out of it; only
// reads that leave the block take the slow path. A read that reaches outside the range or the source
// logs the file as corrupted and puts the reader out of bounds: from then on reads that leave the
// locked block yield zeros and the position no longer moves, so the caller sees a wrong end
// position (and IsOutOfBounds). Every locked block ends at the range end, so a read past the range
// is caught in any block. Used by one thread at a time; lives on the stack for one object read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CacheReaderBase;

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds the source and locks the block of `position`; reads are allowed in
    // [position, position + size).
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Unlocks the block and gives the position reached; the caller compares it with the end it
    // expected.
    size_t End();

    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_BlockBegin) + size_t(m_LockedBlock) * m_BlockSize; }
    // The bytes between the position and the end of the range (or of the source, when it is shorter).
    size_t GetRemainingBytes() const;
    bool IsOutOfBounds() const { return m_OutOfBounds; }

    void Read(void* data, size_t size)
    {
        // The cursor may stand past the block's valid bytes (alignment, a block past the end that is
        // null): only the distance is compared, no pointer is formed beyond them.
        const ptrdiff_t left = m_BlockEnd - m_Cursor;
        if (left >= 0 && size <= size_t(left))
        {
            memcpy(data, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        ReadSlow(data, size);
    }
    // One value at an absolute position; the cursor ends behind it. (A pointer variable passed as the
    // destination of the plain Read must not land here.)
    template <typename T>
        requires(!std::is_pointer_v<T>)
    void Read(T& value, size_t position)
    {
        const size_t blockStart = size_t(m_LockedBlock) * m_BlockSize;
        if (m_LockedBlock >= 0 && position >= blockStart &&
            position - blockStart + sizeof(T) <= size_t(m_BlockEnd - m_BlockBegin))
        {
            m_Cursor = m_BlockBegin + (position - blockStart);
            memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        ReadAt(&value, sizeof(T), position);
    }
    void Skip(size_t size);
    // Moves the cursor to the next multiple of 4 in the block; the next read checks the range.
    void Align4Read();

    // The range check of a read of `size` bytes at `position`: each limit it violates (the source's
    // length, the range end, the range begin) logs the corrupted-file error and puts the reader out
    // of bounds. Nothing once the reader is out of bounds.
    void OutOfBoundsError(size_t position, size_t size);

private:
    void ReadSlow(void* data, size_t size);
    // `size` bytes at `position`, across as many block edges as they span.
    void ReadAt(void* data, size_t size, size_t position);
    // At most one block's worth of bytes at `position`, across at most one block edge.
    void UpdateReadCache(void* data, size_t size, size_t position);
    // Copies `size` bytes from the cursor; what lies past the block's valid bytes reads as zeros.
    void CopyFromBlock(uint8_t* data, size_t size);
    void LockBlock(size_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int m_LockedBlock = -1;
    size_t m_BlockSize = 0;
    size_t m_RangeBegin = 0;
    size_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
};
