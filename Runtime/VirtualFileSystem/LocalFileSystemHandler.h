#pragma once
// The handler of the device's own files: the file system's default handler, which claims every path.
// This layer holds what does not depend on the operating system (absolute-path test, binding, the
// process-wide current directory and application path); LocalFileSystemPosix performs the operations.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool IsAbsoluteFilePath(core::string_ref path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;

    virtual core::string GetApplicationPath();
    virtual core::string GetApplicationFolder();
    virtual core::string GetUserAppDataFolder() = 0;
    // This layer keeps no error text.
    virtual core::string LastErrorMessage();

    // Relative paths are made absolute against this directory. Set during start-up, not locked.
    static core::string CurrentDirectory();
    // Returns the previous directory. A directory too long to keep is refused and logged.
    static core::string SetCurrentDirectory(core::string_ref path);

    // Filled by the platform's start-up; empty where nobody does.
    static char applicationPath[kMaxEntryPathLength + 1];

private:
    static char currentDirectory[kMaxEntryPathLength + 1];
};
