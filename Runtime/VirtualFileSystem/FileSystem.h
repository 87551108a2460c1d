#pragma once
// The one virtual file system of the process. Every path is served by the handler that claims it; a
// path nobody else claims goes to the default handler, the local file system. The file system exists
// from Start (early in engine start, before any file access) to Shutdown (engine clean-up); its
// queries may be used from any thread in between.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

class FileSystemHandler;
class LocalFileSystemHandler;

class FileSystem
{
public:
    // Creates the file system unless it exists.
    static void Start();
    // Creates the file counters; the profiler must exist by then to receive them.
    static void InitializeCounters();
    // Destroys the counters, then the file system.
    static void Shutdown();

    // Never null.
    FileSystemHandler* GetHandlerForPath(core::string_ref path) const;

    core::string ToAbsolute(core::string_ref path) const;
    bool IsAbsoluteFilePath(core::string_ref path) const;

    bool Delete(core::string_ref path, bool recursive) const;
    // Appends the folder's entries, through the handler that owns the path.
    bool Enumerate(core::string_ref path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive,
                   FileEnumerationFlag flags) const;
    // Creates the folder and every missing folder above it; true when the folder exists afterwards.
    bool CreatePath(core::string_ref path) const;

    core::string CurrentDirectory() const;
    // Returns the previous directory.
    core::string SetCurrentDirectory(core::string_ref path);
    core::string GetApplicationPath() const;
    core::string GetApplicationFolder() const;
    core::string GetUserAppDataFolder() const;
    core::string LastErrorMessage() const;
    LocalFileSystemHandler* LocalFileSystem() const { return m_LocalHandler; }

private:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* m_DefaultHandler;
    LocalFileSystemHandler* m_LocalHandler;
};

// The file system; a use before Start is fatal.
FileSystem& GetFileSystem();
