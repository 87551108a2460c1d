#pragma once
// The local handler's operations over the POSIX file interface. Paths are the entries' paths, handed
// to the system unchanged; an open entry holds its descriptor in a heap cell (m_file), so entries on
// different threads may be used at once. Every system call that can be interrupted is repeated.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    // Told, on the reading thread, of every read that delivered bytes: the read metrics follow the
    // bytes into their destinations. Null for none.
    typedef void (*ReadReporter)(uint64_t bytes, void* buffer);
    static void SetReadReporter(ReadReporter reporter);

    LocalFileSystemPosix();

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // Reads at most what one system read delivers; the end of the file is a failure.
    bool Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
              FileReadFlags flags) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags) override;
    // Writes beyond 2 GiB are split into chunks of 2^31 - 1 bytes; a short final write succeeds with
    // the smaller count.
    bool Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position(const FileEntryData& entry) override;
    // By path: the entry need not be open.
    bool SetLength(FileEntryData& entry, VFS::FileSize length) override;
    VFS::FileSize Size(const FileEntryData& entry) override;

    // Absolute paths stay, a leading '~' becomes the home directory, others join the current directory.
    core::string ToAbsolute(core::string_ref path) override;
    // Everything before the last '/', once trailing separators are dropped; false without a '/'.
    bool Parent(const FileEntryData& entry, core::string& parent) override;
    const char* Filename(const FileEntryData& entry) override;
    bool IsDir(const FileEntryData& entry) override;
    bool IsFile(const FileEntryData& entry) override;
    // Names starting with '.' are hidden by convention only, which enumerations apply themselves.
    bool IsHidden(const FileEntryData& entry) override;
    bool IsSymLink(const FileEntryData& entry) override;
    // The owner may not write it.
    bool IsReadOnly(const FileEntryData& entry) override;
    DateTime LastModified(const FileEntryData& entry) override;
    // A file is in use when another open file holds a lock on it; a directory when any file below is.
    bool IsLocked(const FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    // Fails for a path that exists.
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    // A symbolic link is removed itself, never what it points to.
    bool Delete(FileEntryData& entry, bool recursive) override;
    // The resolved path, links and relative components removed.
    bool Target(const FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // Read-only clears every write bit; writable gives the owner the write bit back.
    bool SetReadOnly(FileEntryData& entry, bool readOnly) override;
    // Copies the bytes and the permission bits.
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    // A rename; across devices it fails with kFileSystemErrorCrossDevice.
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override;
    // Symbolic links to directories are listed but not descended into, so that a link cycle cannot
    // make a recursive enumeration endless.
    bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                   FileEnumerationFlag flags) override;
    bool Touch(FileEntryData& entry) override;
    // Access and modification time both, to the second.
    bool SetFileTimeStamp(FileEntryData& entry, const DateTime& time) override;
    bool Exists(const FileEntryData& entry) override;

    // The app-data folder's "Caches", created when missing; empty without an app-data folder.
    core::string GetUserAppCacheFolder() override;
    core::string GetUserAppDataFolder() override;
    // "$HOME/.config/oxlen3d", created (mode 0700) when first asked for; empty without HOME.
    core::string GetUserConfigFolder() override;
    // Prints the system's error to the console when the volume cannot be asked.
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) override;
    // HOME, else the user's home in the password database; empty (and asked again) when neither.
    core::string GetHomeDirectoryPath();

private:
    bool CopyPermissions(FileEntryData& from, FileEntryData& to);

    Mutex m_HomeDirectoryMutex;
    core::string m_HomeDirectory;
};
