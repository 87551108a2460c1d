#pragma once
// FileCacherRead: a block source over a file, read through the asynchronous read manager. Two slots
// hold one block each, so that consecutive objects in a block are served without new reads; with
// read-ahead, locking block n starts the read of block n + 1 into the other slot. The owner's thread
// (the one holding its serialized file) is the only user; the read manager's thread completes a
// read-ahead and signals the slot's semaphore, which the owner waits on before it touches the slot.
// A block that cannot be read is logged and served empty, so the reader sees zeros rather than
// stale bytes.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Threads/Semaphore.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string_ref GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

private:
    struct CacheBlock
    {
        uint8_t* m_Data;
        int m_Block;
        int m_Locked;
    };

    // The slot that holds the block, or one now read synchronously.
    int RequestBlock(int block);
    // False for a block past the end of the file (the slot is left as it was) and for a failed
    // synchronous read (the slot then holds no block).
    bool Request(int block, int slot, CacheBlock& cacheBlock, bool synchronous);
    void WaitForPendingRead(int slot);
    bool IsInProgress(int slot) const;
    static void SignalCallback(AsyncReadCommand& command, AsyncReadCommand::Status status);

    MemLabelId m_Label;
    size_t m_BlockSize;
    size_t m_FileSize;
    core::string m_Path;
    bool m_ReadAhead;
    CacheBlock m_Slots[2];
    AsyncReadCommand m_SlotReads[2];
    AsyncReadCommand m_DirectRead;
    Semaphore m_SlotSignals[2];
    bool m_SlotPending[2];
};
