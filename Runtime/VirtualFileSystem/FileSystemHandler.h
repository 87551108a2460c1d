#pragma once
// A back end of the virtual file system: it owns the paths it claims, answers queries about them and
// performs their I/O. Operations a handler does not implement fail with kFileSystemErrorNotSupported
// in the entry, unless their comment gives another answer. Handlers keep no state per entry outside
// the entry; those with shared state guard it, since the file system calls them outside its lock.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/Utilities/OxlenGUID.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

class FileSystemEntry;
struct Hash128;

class FileSystemHandler : public FileAccessorHandler
{
public:
    // Whether the path, as the caller gave it, belongs to this handler.
    virtual bool CanHandle(core::string_ref path) const = 0;
    virtual core::string ToAbsolute(core::string_ref path) = 0;
    virtual bool IsAbsoluteFilePath(core::string_ref path) = 0;
    // Binds the entry to this handler; DestroyFileEntry releases what the handler keeps for it.
    virtual void InitializeFileEntry(FileEntryData& entry) = 0;
    virtual void DestroyFileEntry(FileEntryData& entry) = 0;
    virtual const char* Name() const = 0;

    // The path of the folder holding the entry. Base: false.
    virtual bool Parent(const FileEntryData& entry, core::string& parent);
    // The last component, inside the entry's path. Base: null.
    virtual const char* Filename(const FileEntryData& entry);
    virtual bool IsDir(const FileEntryData& entry) = 0;
    virtual bool IsFile(const FileEntryData& entry) = 0;
    virtual bool IsHidden(const FileEntryData& entry);
    virtual bool IsSymLink(const FileEntryData& entry);
    virtual bool IsReadOnly(const FileEntryData& entry);
    // A default DateTime when unknown.
    virtual DateTime LastModified(const FileEntryData& entry);
    virtual bool IsLocked(const FileEntryData& entry);
    // A hash of the content the handler knows without reading it. Base: false.
    virtual bool HasFastHash(const FileEntryData& entry, Hash128& hash);
    // The entry's flags become its old flags without the mask bits, plus flags. Base: false.
    virtual bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags);
    // Base: false.
    virtual bool CreateAsFile(FileEntryData& entry);
    virtual bool CreateAsDir(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    // Base: deletes the entry recursively and reports success whatever the deletion gave.
    virtual bool MoveToTrash(FileEntryData& entry);
    // The entry a link resolves to.
    virtual bool Target(const FileEntryData& entry, FileSystemEntry& target);
    virtual bool Lock(FileEntryData& entry, FileLockMode mode);
    virtual bool SetReadOnly(FileEntryData& entry, bool readOnly);
    virtual bool Copy(FileEntryData& from, FileEntryData& to);
    virtual bool AtomicMove(FileEntryData& from, FileEntryData& to);
    // Base: the all-zero GUID.
    virtual OxlenGUID GetAssetGUID(const FileEntryData& entry);
    virtual bool MakeLocal(FileEntryData& entry, bool force);
    // Where the entry's bytes live in the local file system: a path, an offset and a size.
    virtual bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                         VFS::FileSize& size);
    // Appends the folder's entries (and, when recursive, those below). The cookie is the handler's
    // accumulator across the recursion: the local file system sums file sizes in it.
    virtual bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                           FileEnumerationFlag flags) = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntryData& entry);
    virtual bool SetFileTimeStamp(FileEntryData& entry, const DateTime& time);
    virtual bool Exists(const FileEntryData& entry) = 0;
    virtual bool CreateFileWithContentAtomically(const FileEntryData& entry, const void* data, uint64_t size);
    // Whether ToAbsolute gives this handler's own absolute form of the path. Base: false.
    virtual bool CanConvertToAbsolutePath(core::string_ref path);
    // Base: empty, meaning the path has no other form.
    virtual core::string ToPhysicalPath(core::string_ref path);
    virtual core::string ToLogicalPath(core::string_ref path);

protected:
    // Records kFileSystemErrorNotSupported and fails.
    static bool NotSupported(const FileEntryData& entry);
};
