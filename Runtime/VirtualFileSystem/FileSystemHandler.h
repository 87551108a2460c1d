#pragma once
// A back end of the virtual file system: it owns the paths it claims, answers queries about them and
// performs their I/O. Operations a handler does not implement fail with kFileSystemErrorNotSupported
// in the entry. Handlers keep no state per entry outside the entry; those with shared state guard it.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual core::string ToAbsolute(core::string_ref path) = 0;
    virtual bool IsAbsoluteFilePath(core::string_ref path) = 0;
    // Binds the entry to this handler; DestroyFileEntry releases what the handler keeps for it.
    virtual void InitializeFileEntry(FileEntryData& entry) = 0;
    virtual void DestroyFileEntry(FileEntryData& entry) = 0;

    virtual bool IsDir(const FileEntryData& entry) = 0;
    virtual bool IsFile(const FileEntryData& entry) = 0;
    virtual bool IsSymLink(const FileEntryData& entry);
    virtual bool IsLocked(const FileEntryData& entry);
    // The entry's flags become its old flags without the mask bits, plus flags.
    virtual bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags);
    virtual bool CreateAsFile(FileEntryData& entry);
    virtual bool CreateAsDir(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    virtual bool Lock(FileEntryData& entry, FileLockMode mode);
    virtual bool Copy(FileEntryData& from, FileEntryData& to);
    virtual bool AtomicMove(FileEntryData& from, FileEntryData& to);
    // Appends the folder's entries (and, when recursive, those below). The cookie is the handler's
    // accumulator across the recursion: the local file system sums file sizes in it.
    virtual bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                           FileEnumerationFlag flags) = 0;
    virtual bool Exists(const FileEntryData& entry) = 0;

protected:
    // Records kFileSystemErrorNotSupported and fails.
    static bool NotSupported(const FileEntryData& entry);
};
