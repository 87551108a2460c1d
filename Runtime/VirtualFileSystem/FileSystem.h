#pragma once
// The one virtual file system of the process. Every path is served by the handler that claims it,
// the most recently mounted first; a path nobody claims goes to the default handler, the local file
// system. The file system exists from Start (early in engine start, before any file access) to
// Shutdown (engine clean-up); its queries may be used from any thread in between.
//
// The mounted list is read under a reader/writer lock: lookups and path conversions read, mounting
// and unmounting write. Only the claim and conversion questions are asked under the lock, so a
// handler must answer them without calling back into the file system; every other operation runs
// outside it. An unmounted handler may be destroyed once no entry bound to it is in use.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

class ArchiveFileSystem;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;
class Mutex;
class ReadWriteLock;

// The player-data archive of a data folder.
inline constexpr char kPlayerDataBundleFilename[] = "data.oxlen3d";

class FileSystem
{
public:
    // Creates the file system unless it exists.
    static void Start();
    // Creates the file counters; the profiler must exist by then to receive them.
    static void InitializeCounters();
    // Destroys the counters, then the file system.
    static void Shutdown();

    // Never null. The path is tested as given, before separators are converted.
    FileSystemHandler* GetHandlerForPath(core::string_ref path) const;
    // False for null and for a handler already mounted. The caller keeps ownership.
    bool MountHandler(FileSystemHandler* handler);
    // False when the handler was not mounted.
    bool UnmountHandler(FileSystemHandler* handler);

    // The files under "mem:/". Mounts are counted: the handler stays mounted until every mount was
    // paired with an unmount.
    MemoryFileSystem* MountMemoryFileSystem();
    void UnmountMemoryFileSystem();

    // Serves the data folder's paths from its player-data archive before the local files, once the
    // archive exists: false when it does not, or (with a console message) when it cannot be read.
    bool MountDataFolderFileSystem(core::string_ref dataFolder, core::string_ref archivePath);

    // A mounted handler that calls the path absolute keeps it, one that can convert it converts it;
    // otherwise the local file system does.
    core::string ToAbsolute(core::string_ref path) const;
    bool IsAbsoluteFilePath(core::string_ref path) const;
    // The path itself when its handler knows no other form of it.
    core::string ToPhysicalPath(core::string_ref path) const;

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
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const;
    LocalFileSystemHandler* LocalFileSystem() const { return m_LocalHandler; }

private:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The local handler, or the data folder's chain of the local handler and the player-data
    // archive.
    FileSystemHandler* m_DefaultHandler;
    LocalFileSystemHandler* m_LocalHandler;
    ArchiveFileSystem* m_PlayerDataArchive;
    HandlerChain* m_DataFolderChain;
    MemoryFileSystem* m_MemoryHandler;
    // In mount order; the handlers belong to whoever mounted them.
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    // Guards the mounted list and the default handler.
    ReadWriteLock* m_Lock;
    // Guards the memory handler's mount count.
    Mutex* m_MemoryMountMutex;
    int m_MemoryMountCount;
};

// The file system; a use before Start is fatal.
FileSystem& GetFileSystem();

// Where the bytes of the path live in the local file system: a path, an offset and a size (a file
// stored uncompressed inside an archive: the archive and the file's span). False, with offset and
// size 0, when no handler owns the path.
bool GetLocalFileSystemName(core::string_ref path, core::string& localPath, uint64_t& offset, uint64_t& size);
