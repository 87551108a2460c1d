#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
std::atomic<FileSystem*> s_FileSystem{nullptr};
} // namespace

void FileSystem::Start()
{
    if (s_FileSystem.load(std::memory_order_acquire) != nullptr)
        return;
    s_FileSystem.store(OXLEN_NEW_AUTOLABEL(FileSystem, kMemFile, "File System", "FileSystem"),
                       std::memory_order_release);
}

void FileSystem::InitializeCounters()
{
    FileCounters::Initialize();
}

void FileSystem::Shutdown()
{
    FileCounters::Cleanup();
    FileSystem* fileSystem = s_FileSystem.exchange(nullptr, std::memory_order_acq_rel);
    if (fileSystem == nullptr)
        return;
    fileSystem->~FileSystem();
    OXLEN_FREE(kMemFile, fileSystem);
}

FileSystem::FileSystem()
    : m_PlayerDataArchive(nullptr), m_DataFolderChain(nullptr), m_MountedHandlers(kMemFile), m_MemoryMountCount(0)
{
    m_Lock = OXLEN_NEW(ReadWriteLock, kMemFile)();
    m_MemoryMountMutex = OXLEN_NEW(Mutex, kMemFile)();
    m_LocalHandler = OXLEN_NEW(LocalFileSystemiPhone, kMemFile)();
    m_DefaultHandler = m_LocalHandler;
    m_MemoryHandler = OXLEN_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    OXLEN_DELETE(m_MemoryHandler, kMemFile);
    // The archive's readers hold entries bound to the chain.
    OXLEN_DELETE(m_PlayerDataArchive, kMemFile);
    OXLEN_DELETE(m_DataFolderChain, kMemFile);
    OXLEN_DELETE(m_LocalHandler, kMemFile);
    OXLEN_DELETE(m_Lock, kMemFile);
    OXLEN_DELETE(m_MemoryMountMutex, kMemFile);
}

FileSystem& GetFileSystem()
{
    FileSystem* fileSystem = s_FileSystem.load(std::memory_order_acquire);
    if (fileSystem == nullptr)
        FatalErrorString("The file system is used before it was started");
    return *fileSystem;
}

FileSystemHandler* FileSystem::GetHandlerForPath(core::string_ref path) const
{
    AutoReadLockT<ReadWriteLock> lock(*m_Lock);
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
    {
        if (m_MountedHandlers[i]->CanHandle(path))
            return m_MountedHandlers[i];
    }
    return m_DefaultHandler;
}

bool FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    AutoWriteLockT<ReadWriteLock> lock(*m_Lock);
    if (std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler) != m_MountedHandlers.end())
        return false;
    m_MountedHandlers.push_back(handler);
    return true;
}

bool FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    AutoWriteLockT<ReadWriteLock> lock(*m_Lock);
    FileSystemHandler** found = std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler);
    if (found == m_MountedHandlers.end())
        return false;
    m_MountedHandlers.erase(found);
    return true;
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    Mutex::AutoLock lock(*m_MemoryMountMutex);
    if (m_MemoryMountCount++ <= 0)
        MountHandler(m_MemoryHandler);
    return m_MemoryHandler;
}

void FileSystem::UnmountMemoryFileSystem()
{
    Mutex::AutoLock lock(*m_MemoryMountMutex);
    if (m_MemoryMountCount-- == 1)
        UnmountHandler(m_MemoryHandler);
}

bool FileSystem::MountDataFolderFileSystem(core::string_ref dataFolder, core::string_ref archivePath)
{
    const FileSystemEntry archive(archivePath);
    if (archive.m_handler == nullptr || !archive.Exists())
        return false;
    const core::string path(archivePath, kMemTempAlloc);
    printf_console("Loading player data from %s\n", path.c_str());
    ArchiveFileSystem* handler;
    {
        AutoWriteLockT<ReadWriteLock> lock(*m_Lock);
        if (m_PlayerDataArchive == nullptr)
        {
            const core::string folder(dataFolder, kMemTempAlloc);
            m_PlayerDataArchive = OXLEN_NEW(ArchiveFileSystem, kMemFile)(kMemFile, folder.c_str());
            m_DataFolderChain = OXLEN_NEW(HandlerChain, kMemFile)();
            // Members are asked from the last added: the archive before the local files.
            m_DataFolderChain->First(m_LocalHandler).Then(m_PlayerDataArchive);
            m_DefaultHandler = m_DataFolderChain;
        }
        handler = m_PlayerDataArchive;
    }
    // Outside the lock: opening the archive looks its path up.
    if (handler->MountArchive(path.c_str(), nullptr))
        return true;
    printf_console("Failed to install Player data archive: %s!\n", path.c_str());
    return false;
}

core::string FileSystem::ToAbsolute(core::string_ref path) const
{
    {
        AutoReadLockT<ReadWriteLock> lock(*m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            FileSystemHandler* handler = m_MountedHandlers[i];
            if (handler->IsAbsoluteFilePath(path))
                return core::string(path, kMemTempAlloc);
            if (handler->CanConvertToAbsolutePath(path))
                return handler->ToAbsolute(path);
        }
    }
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsoluteFilePath(core::string_ref path) const
{
    {
        AutoReadLockT<ReadWriteLock> lock(*m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            if (m_MountedHandlers[i]->IsAbsoluteFilePath(path))
                return true;
        }
    }
    return m_LocalHandler->IsAbsoluteFilePath(path);
}

core::string FileSystem::ToPhysicalPath(core::string_ref path) const
{
    core::string physical(kMemTempAlloc);
    {
        AutoReadLockT<ReadWriteLock> lock(*m_Lock);
        FileSystemHandler* converter = m_DefaultHandler;
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            if (m_MountedHandlers[i]->CanHandle(path))
            {
                converter = m_MountedHandlers[i];
                break;
            }
        }
        physical = converter->ToPhysicalPath(path);
    }
    if (physical.empty())
        physical.assign(path);
    return physical;
}

bool FileSystem::Delete(core::string_ref path, bool recursive) const
{
    return FileSystemEntry(path).Delete(recursive);
}

bool FileSystem::Enumerate(core::string_ref path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive,
                           FileEnumerationFlag flags) const
{
    // The path is enumerated as given, separators unchanged; one that does not fit names nothing.
    if (!FileEntryData::CanHold(path))
        return false;
    FileEntryData entry;
    if (!path.empty())
        memcpy(entry.m_path, path.data(), path.size());
    entry.m_path[path.size()] = '\0';
    GetHandlerForPath(path)->InitializeFileEntry(entry);
    void* cookie = nullptr;
    return entry.m_handler->Enumerate(entry.m_path, out, recursive, &cookie, flags);
}

bool FileSystem::CreatePath(core::string_ref path) const
{
    dynamic_array<core::string_ref> components(kMemTempAlloc);
    FindSeparatedPathComponentRefs(path.data(), path.size(), '/', components);

    FileSystemEntry whole(path);
    core::string prefix(kMemTempAlloc);
    if (IsAbsoluteFilePath(path))
    {
        if (whole.CreateAsDir())
            return true;
        const bool driveLetter = !components.empty() && components[0].size() >= 2 && components[0][1] == ':';
        if (!driveLetter)
            prefix.push_back('/');
    }
    for (core::string_ref component : components)
    {
        if (!prefix.empty() && prefix.back() != '/')
            prefix.push_back('/');
        prefix.append(component);
        // Longer prefixes cannot be bound, so nothing below them can be created.
        if (prefix.size() > kMaxEntryPathLength)
            break;
        FileSystemEntry(prefix).CreateAsDir();
    }
    return whole.FolderExists();
}

core::string FileSystem::CurrentDirectory() const
{
    return LocalFileSystemHandler::CurrentDirectory();
}

core::string FileSystem::SetCurrentDirectory(core::string_ref path)
{
    return LocalFileSystemHandler::SetCurrentDirectory(path);
}

core::string FileSystem::GetApplicationPath() const
{
    return m_LocalHandler->GetApplicationPath();
}

core::string FileSystem::GetApplicationFolder() const
{
    return m_LocalHandler->GetApplicationFolder();
}

core::string FileSystem::GetUserAppDataFolder() const
{
    return m_LocalHandler->GetUserAppDataFolder();
}

core::string FileSystem::LastErrorMessage() const
{
    return m_LocalHandler->LastErrorMessage();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes) const
{
    return m_LocalHandler->GetAvailableDiskSpace(path, bytes);
}

bool GetLocalFileSystemName(core::string_ref path, core::string& localPath, uint64_t& offset, uint64_t& size)
{
    const FileSystemEntry entry(GetFileSystem().ToAbsolute(path));
    if (entry.m_handler == nullptr)
    {
        offset = 0;
        size = 0;
        return false;
    }
    return entry.ToLocal(localPath, offset, size);
}
