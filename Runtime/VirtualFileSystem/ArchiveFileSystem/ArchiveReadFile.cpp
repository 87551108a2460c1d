#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"

#include <algorithm>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/SeekTarget.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader& reader, const ArchiveStorageHeader::Node& node)
    : m_Reader(&reader), m_NodeOffset(node.offset), m_NodeSize(node.size), m_Position(0)
{
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->MakeStorageUnused();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags)
{
    actual = 0;
    if (m_Reader == nullptr || offset > m_NodeSize)
        return false;
    const bool read =
        m_Reader->Read(m_NodeOffset + offset, std::min(size, m_NodeSize - offset), buffer, &actual, flags);
    m_Position = offset + actual;
    return read;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t& actual, FileReadFlags flags)
{
    return Read(m_Position, size, buffer, actual, flags);
}

bool ArchiveReadFile::Write(VFS::FileSize, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool ArchiveReadFile::Seek(VFS::FileOffset offset, FileOrigin origin)
{
    VFS::FileSize target;
    if (!ComputeSeekTarget(offset, origin, m_Position, m_NodeSize, target) || target >= m_NodeSize)
        return false;
    m_Position = target;
    return true;
}
