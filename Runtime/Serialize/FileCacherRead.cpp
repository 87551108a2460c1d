#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
constexpr size_t kSlotAlignment = 16;

void PrepareRead(AsyncReadCommand& command, const core::string& path, void* buffer, size_t size, size_t offset)
{
    command.Reset(AsyncReadCommand::kReadFile);
    command.path = path;
    command.buffer = buffer;
    command.size = size;
    command.offset = offset;
}

void ReportFailedRead(const core::string& path, size_t offset, size_t size)
{
    ErrorStringMsg("Could not read %zu bytes at offset %zu of the file '%s'", size, offset, path.c_str());
}
} // namespace

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize), m_Path(SetCurrentMemoryOwner(kMemString)), m_ReadAhead(readAhead)
{
    m_Path = PathToAbsolutePath(path);
    m_FileSize = size_t(FileSystemEntry(m_Path).Size());
    for (int slot = 0; slot < 2; ++slot)
    {
        m_Slots[slot] = {static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Label, m_BlockSize, kSlotAlignment)), -1, 0};
        m_SlotPending[slot] = false;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        WaitForPendingRead(slot);
        OXLEN_FREE(m_Label, m_Slots[slot].m_Data);
    }
    AsyncReadForceCloseFile(m_Path);
}

void FileCacherRead::WaitForPendingRead(int slot)
{
    if (!m_SlotPending[slot])
        return;
    m_SlotSignals[slot].WaitForSignal();
    m_SlotPending[slot] = false;
}

bool FileCacherRead::IsInProgress(int slot) const
{
    return m_SlotReads[slot].GetStatus() == AsyncReadCommand::kStatusInProgress;
}

void FileCacherRead::SignalCallback(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    command.status.store(status, std::memory_order_release);
    static_cast<Semaphore*>(command.userData)->Signal();
}

bool FileCacherRead::Request(int block, int slot, CacheBlock& cacheBlock, bool synchronous)
{
    const size_t offset = size_t(block) * m_BlockSize;
    if (offset >= m_FileSize)
        return false;
    WaitForPendingRead(slot);
    AsyncReadCommand& command = m_SlotReads[slot];
    const size_t size = std::min(m_BlockSize, m_FileSize - offset);
    PrepareRead(command, m_Path, cacheBlock.m_Data, size, offset);
    command.priority = AsyncReadCommand::kPriorityHigh;
    command.userData = &m_SlotSignals[slot];
    command.callback = synchronous ? nullptr : &SignalCallback;
    m_SlotPending[slot] = !synchronous;
    cacheBlock.m_Block = block;
    if (!synchronous)
    {
        AsyncReadRequest(&command);
        return true;
    }
    SyncReadRequest(&command);
    if (command.GetStatus() == AsyncReadCommand::kStatusComplete)
        return true;
    ReportFailedRead(m_Path, offset, size);
    cacheBlock.m_Block = -1;
    return false;
}

int FileCacherRead::RequestBlock(int block)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        if (m_Slots[slot].m_Block == block)
            return slot;
    }
    const int slot = !IsInProgress(1) ? 1 : 0;
    Request(block, slot, m_Slots[slot], true);
    return slot;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const int slot = RequestBlock(int(block));
    CacheBlock& cacheBlock = m_Slots[slot];
    WaitForPendingRead(slot);
    // A read-ahead that failed is read again now, so that its failure is reported here.
    if (cacheBlock.m_Block == int(block) && m_SlotReads[slot].GetStatus() != AsyncReadCommand::kStatusComplete)
        Request(int(block), slot, cacheBlock, true);
    cacheBlock.m_Locked = 1;
    *begin = cacheBlock.m_Data;
    *end = cacheBlock.m_Data + (cacheBlock.m_Block == int(block) ? size_t(m_SlotReads[slot].bytesRead) : 0);
    if (!m_ReadAhead)
        return;
    const int other = 1 - slot;
    if (!IsInProgress(other) && m_Slots[other].m_Block != int(block) + 1)
        Request(int(block) + 1, other, m_Slots[other], false);
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (CacheBlock& cacheBlock : m_Slots)
    {
        if (cacheBlock.m_Block == int(block) && cacheBlock.m_Locked != 0)
        {
            cacheBlock.m_Locked = 0;
            return;
        }
    }
}

void FileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    PrepareRead(m_DirectRead, m_Path, data, size, position);
    SyncReadRequest(&m_DirectRead);
    const size_t delivered = std::min(size_t(m_DirectRead.bytesRead), size);
    if (delivered == size)
        return;
    ReportFailedRead(m_Path, position, size);
    memset(static_cast<uint8_t*>(data) + delivered, 0, size - delivered);
}
