#include "Modules/AssetBundle/AssetBundleLoadingCacheRead.h"

#include <algorithm>
#include <cstring>

#include "Modules/AssetBundle/AssetBundleLoadingCachePool.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// One synchronous request of the read manager; true when every byte arrived.
bool ReadSync(const core::string& path, void* buffer, size_t size, size_t offset)
{
    AsyncReadCommand command;
    command.Reset(AsyncReadCommand::kReadFile);
    command.path = path;
    command.buffer = buffer;
    command.size = size;
    command.offset = offset;
    SyncReadRequest(&command);
    return command.GetStatus() == AsyncReadCommand::kStatusComplete && command.bytesRead == size;
}
} // namespace

PooledFileCacherRead::PooledFileCacherRead(MemLabelId label, const core::string& path, PooledFileCacherManager& manager)
    : m_Manager(manager), m_FileID(manager.CreateFileIdentifier()), m_Label(label),
      m_BlockSize(size_t(manager.GetBlockSize())), m_Path(SetCurrentMemoryOwner(kMemString))
{
    m_Path = PathToAbsolutePath(path);
    m_FileSize = size_t(FileSystemEntry(m_Path).Size());
}

PooledFileCacherRead::~PooledFileCacherRead()
{
    AsyncReadForceCloseFile(m_Path);
}

void PooledFileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t offset = block * m_BlockSize;
    if (offset >= m_FileSize || block > size_t(INT32_MAX))
    {
        *begin = *end = nullptr;
        return;
    }
    const size_t size = std::min(m_BlockSize, m_FileSize - offset);
    uint8_t* data = nullptr;
    if (m_Manager.AcquireBlock(m_FileID, int32_t(block), &data) && !ReadSync(m_Path, data, size, offset))
    {
        // Served empty and read again next time, rather than kept as the file's bytes.
        ErrorStringMsg("Could not read %zu bytes at offset %zu of the file '%s'", size, offset, m_Path.c_str());
        m_Manager.DropBlock(m_FileID, int32_t(block));
        *begin = *end = data;
        return;
    }
    *begin = data;
    *end = data + size;
}

void PooledFileCacherRead::UnlockCacheBlock(size_t)
{
    m_Manager.ReleaseBlock();
}

void PooledFileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
    {
        ErrorString("m_FileSize - position < size");
        memset(data, 0, size);
        return;
    }
    if (!ReadSync(m_Path, data, size, position))
    {
        ErrorStringMsg("Could not read %zu bytes at offset %zu of the file '%s'", size, position, m_Path.c_str());
        memset(data, 0, size);
    }
}
