#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"
#include "Runtime/VirtualFileSystem/SeekTarget.h"

MemoryFile::MemoryFile(const MemLabelId& label, MemoryFileData* data, FilePermission permission)
    : m_Data(data), m_Permission(permission), m_Label(label), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = OXLEN_NEW(MultiBlocksMemoryFileData, label)(label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

FileSystemEntry MemoryFile::CreateFileSystemEntry(const MemLabelId& label, FilePermission permission, void* data,
                                                  uint64_t size, bool takeOwnership)
{
    MemoryFileData* store = OXLEN_NEW(SingleBlockMemoryFileData, label)(label, data, size, takeOwnership);
    MemoryFile* file = OXLEN_NEW(MemoryFile, label)(label, store, permission);
    // The file holds the store now.
    store->Release();
    return IFileAdapter::CreateFileSystemEntry(label, file, true);
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
    return true;
}

bool MemoryFile::Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t& actual, FileReadFlags)
{
    actual = 0;
    if (m_Data == nullptr || (m_Permission != kReadPermission && m_Permission != kReadWritePermission))
        return false;
    actual = m_Data->Read(offset, size, buffer);
    if (actual == 0)
        return offset <= m_Data->Size();
    m_Position = offset + actual;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags)
{
    return Read(m_Position, size, buffer, actual, flags);
}

bool MemoryFile::Write(VFS::FileSize offset, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    actual = m_Data->Write(offset, size, data);
    m_Position = offset + actual;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t& actual)
{
    return Write(m_Position, size, data, actual);
}

bool MemoryFile::Seek(VFS::FileOffset offset, FileOrigin origin)
{
    VFS::FileSize target;
    if (!ComputeSeekTarget(offset, origin, m_Position, Size(), target) || target > Size())
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(VFS::FileSize size)
{
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    m_Data->SetLength(size);
    return true;
}

VFS::FileSize MemoryFile::Size() const
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}
