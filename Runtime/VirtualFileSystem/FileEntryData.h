#pragma once
// The state of one path in the virtual file system, held by value: the path itself (inline, so that
// binding a path allocates nothing), the handler that owns it, the handler that performs its I/O,
// the handler's per-open state and the last error. An entry is unbound (no handlers), bound, or open.
//
// The per-open state is never copied: a copy of an open entry is a closed entry bound to the same
// handlers. Entries are not shared between threads.
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class FileAccessorHandler;
class FileSystemHandler;

struct FileEntryData
{
    FileEntryData();
    FileEntryData(const FileEntryData& other);
    FileEntryData& operator=(const FileEntryData& other);
    ~FileEntryData();

    // Whether the path fits whole: at most kMaxEntryPathLength characters and no NUL inside.
    static bool CanHold(core::string_ref path);
    // The text after the last '/', else after the last '\', else the whole path.
    const char* Filename() const;

    char m_path[kMaxEntryPathLength + 1];
    FileSystemHandler* m_handler;
    FileAccessorHandler* m_ioHandler;
    void* m_file;
    // Bookkeeping: queries on a const entry record their failures too.
    mutable FileSystemError m_lastError;

private:
    void CopyBinding(const FileEntryData& other);
};
