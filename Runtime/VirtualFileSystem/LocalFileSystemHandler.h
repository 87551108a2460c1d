#pragma once
// The handler of the device's own files: the file system's default handler, which claims every path.
// This layer holds what does not depend on the operating system (absolute-path test, binding, the
// process-wide current directory and application path, the folders derived from them);
// LocalFileSystemPosix performs the operations.
#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool CanHandle(core::string_ref path) const override;
    bool IsAbsoluteFilePath(core::string_ref path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;
    // With force, false (nothing can be fetched); otherwise whether the entry exists.
    bool MakeLocal(FileEntryData& entry, bool force) override;
    // A local file is its own local form: its path, offset 0 and its size. Outputs stay untouched for
    // a missing entry.
    bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                 VFS::FileSize& size) override;
    bool CanConvertToAbsolutePath(core::string_ref path) override;

    virtual core::string GetApplicationPath();
    virtual core::string GetApplicationFolder();
    virtual core::string GetApplicationManagedPath();
    // The application folder's "Data".
    virtual core::string GetApplicationContentsPath();
    virtual core::string GetExecutablePath();
    virtual core::string GetUserAppCacheFolder() = 0;
    virtual core::string GetUserAppDataFolder() = 0;
    virtual core::string GetUserConfigFolder() = 0;
    virtual core::string GetSharedApplicationDataFolder();
    // This layer keeps no error text and no error number.
    virtual core::string LastErrorMessage();
    virtual int LastError();
    // The bytes free to the caller on the volume holding the path; the output is untouched on failure.
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) = 0;

    // Relative paths are made absolute against this directory. Set during start-up, not locked.
    static core::string CurrentDirectory();
    // Returns the previous directory. A directory too long to keep is refused and logged.
    static core::string SetCurrentDirectory(core::string_ref path);

    // Filled by the platform's start-up; empty where nobody does.
    static char applicationPath[kMaxEntryPathLength + 1];

private:
    static char currentDirectory[kMaxEntryPathLength + 1];
};
