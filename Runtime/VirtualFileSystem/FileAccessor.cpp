#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemLogSource.h"

FileStats FileAccessor::ms_Stats;
std::atomic<ThreadIORestrictionMode> FileAccessor::ms_MainThreadRestrictionMode{kThreadIORestrictionNone};

FileAccessor::FileAccessor() : m_openCalled(false), m_isOpen(false) {}

FileAccessor::~FileAccessor()
{
    Close();
}

bool FileAccessor::Open(const char* path, FilePermission permission, FileAutoBehavior behavior)
{
    FileSystemEntry entry(path);
    return Open(entry, permission, behavior);
}

bool FileAccessor::Open(FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior)
{
    // Reopening must not leak the descriptor of the previous open.
    if (m_openCalled)
        Close();
    m_entry = entry;
    m_openCalled = true;
    m_isOpen = m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Open(m_entry, permission, behavior);
    ms_Stats.openCalls.fetch_add(1, std::memory_order_relaxed);
    if (m_isOpen)
        ms_Stats.successfulOpens.fetch_add(1, std::memory_order_relaxed);
    HandleThreadAccessRestrictions();
    return m_isOpen;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags)
{
    uint64_t count = 0;
    const bool result =
        m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Read(m_entry, size, buffer, &count, flags);
    *bytesRead = count;
    ms_Stats.readCalls.fetch_add(1, std::memory_order_relaxed);
    ms_Stats.bytesRead.fetch_add(count, std::memory_order_relaxed);
    HandleThreadAccessRestrictions();
    return result;
}

bool FileAccessor::Read(VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags)
{
    uint64_t count = 0;
    const bool result =
        m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Read(m_entry, position, size, buffer, &count, flags);
    *bytesRead = count;
    ms_Stats.readCalls.fetch_add(1, std::memory_order_relaxed);
    ms_Stats.bytesRead.fetch_add(count, std::memory_order_relaxed);
    HandleThreadAccessRestrictions();
    return result;
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    uint64_t count = 0;
    const bool result = m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Write(m_entry, size, data, &count);
    *bytesWritten = count;
    ms_Stats.writeCalls.fetch_add(1, std::memory_order_relaxed);
    ms_Stats.bytesWritten.fetch_add(count, std::memory_order_relaxed);
    HandleThreadAccessRestrictions();
    return result;
}

bool FileAccessor::Write(VFS::FileSize position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    uint64_t count = 0;
    const bool result =
        m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Write(m_entry, position, size, data, &count);
    *bytesWritten = count;
    ms_Stats.writeCalls.fetch_add(1, std::memory_order_relaxed);
    ms_Stats.bytesWritten.fetch_add(count, std::memory_order_relaxed);
    HandleThreadAccessRestrictions();
    return result;
}

bool FileAccessor::Seek(VFS::FileOffset offset, FileOrigin origin)
{
    ms_Stats.RecordSeek(offset, origin, m_entry.m_ioHandler != nullptr ? this : nullptr);
    HandleThreadAccessRestrictions();
    return m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Seek(m_entry, offset, origin);
}

VFS::FileSize FileAccessor::Position() const
{
    return m_entry.m_ioHandler != nullptr ? m_entry.m_ioHandler->Position(m_entry) : 0;
}

VFS::FileSize FileAccessor::Size() const
{
    return m_entry.m_ioHandler != nullptr ? m_entry.m_ioHandler->Size(m_entry) : 0;
}

bool FileAccessor::SetLength(VFS::FileSize length)
{
    return m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->SetLength(m_entry, length);
}

void FileAccessor::UseLockedEntry(const FileEntryData& locked)
{
    Close();
    m_openCalled = false;
    m_entry = locked;
    m_entry.m_file = locked.m_file;
}

bool FileAccessor::Close()
{
    if (!m_openCalled)
        return true;
    const bool result = m_entry.m_ioHandler != nullptr && m_entry.m_ioHandler->Close(m_entry);
    if (m_isOpen)
    {
        ms_Stats.closeCalls.fetch_add(1, std::memory_order_relaxed);
        if (result)
            ms_Stats.successfulCloses.fetch_add(1, std::memory_order_relaxed);
        HandleThreadAccessRestrictions();
        m_isOpen = false;
    }
    return result;
}

void FileAccessor::HandleThreadAccessRestrictions() const
{
    if (ms_MainThreadRestrictionMode.load(std::memory_order_relaxed) != kThreadIORestrictionErrorOnMainThread ||
        !CurrentThread::IsMainThread())
        return;
    // The report is meant to lead to the offending caller: it carries a full trace.
    const StackTraceLogType previous = GetStackTraceLogType(LogType_Error);
    SetStackTraceLogType(LogType_Error, kStackTraceLogFull);
    DebugStringToFileFormatted(kLogModeError, kVirtualFileSystemLogSource, __LINE__,
                               "File access of file '%s' was performed on the main thread.", m_entry.m_path);
    SetStackTraceLogType(LogType_Error, previous);
}
