#include "Runtime/File/File.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/RetriableOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
constexpr int kRetriedOpenAttempts = 5;
constexpr double kRetriedOpenDelaySeconds = 0.2;
} // namespace

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

bool File::Open(core::string_ref path, FilePermission permission, FileAutoBehavior behavior)
{
    const FileSystemEntry entry(GetFileSystem().ToAbsolute(path));
    return OpenFileSystemEntry(entry, permission, behavior);
}

bool File::OpenFileSystemEntry(const FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior)
{
    Close();
    m_Position = 0;
    m_Entry = OXLEN_NEW(FileSystemEntry, kMemResource)(entry);
    m_Accessor = OXLEN_NEW(FileAccessor, kMemResource)();
    const int attempts = (behavior & kRetryOnOpenFail) ? kRetriedOpenAttempts : 1;
    if (RetriableOperation::Perform([&] { return m_Accessor->Open(*m_Entry, permission, behavior); }, attempts,
                                    kRetriedOpenDelaySeconds))
        return true;
    Close();
    return false;
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        closed = false;
        ErrorStringMsg("Closing file %s", m_Entry->Path());
    }
    // A lock still held lives in the entry's own descriptor, which would stay open with it.
    if (m_Entry != nullptr && m_Entry->m_file != nullptr)
        m_Entry->Lock(kNoLock);
    OXLEN_DELETE(m_Accessor, kMemResource);
    OXLEN_DELETE(m_Entry, kMemResource);
    return closed;
}

size_t File::Read(VFS::FileSize position, void* buffer, size_t size, FileReadFlags flags)
{
    if (!IsValid())
        return 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    size_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        if (!m_Accessor->Read(position + total, size - total, bytes + total, &count, flags) || count == 0)
            break;
        total += size_t(count);
    }
    m_Position = position + total;
    return total;
}

size_t File::Read(void* buffer, size_t size, FileReadFlags flags)
{
    if (!IsValid())
        return 0;
    uint64_t count = 0;
    m_Accessor->Read(m_Position, size, buffer, &count, flags);
    m_Position += count;
    return size_t(count);
}

bool File::Write(const void* buffer, size_t size)
{
    return Write(m_Position, buffer, size);
}

bool File::Write(VFS::FileSize position, const void* buffer, size_t size)
{
    if (!IsValid())
        return false;
    uint64_t count = 0;
    const bool written = m_Accessor->Write(position, size, buffer, &count);
    m_Position = position + count;
    return written && count == size;
}

bool File::Seek(VFS::FileOffset offset, FileOrigin origin)
{
    if (!IsValid() || !m_Accessor->Seek(offset, origin))
        return false;
    m_Position = m_Accessor->Position();
    return true;
}

VFS::FileSize File::GetFileLength() const
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::Lock(FileLockMode mode, bool)
{
    return m_Entry != nullptr && m_Entry->Lock(mode);
}
