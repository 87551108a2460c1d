#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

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
{
    m_LocalHandler = OXLEN_NEW(LocalFileSystemPosix, kMemFile)();
    m_DefaultHandler = m_LocalHandler;
}

FileSystem::~FileSystem()
{
    OXLEN_DELETE(m_LocalHandler, kMemFile);
}

FileSystem& GetFileSystem()
{
    FileSystem* fileSystem = s_FileSystem.load(std::memory_order_acquire);
    if (fileSystem == nullptr)
        FatalErrorString("The file system is used before it was started");
    return *fileSystem;
}

FileSystemHandler* FileSystem::GetHandlerForPath(core::string_ref) const
{
    return m_DefaultHandler;
}

core::string FileSystem::ToAbsolute(core::string_ref path) const
{
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsoluteFilePath(core::string_ref path) const
{
    return m_LocalHandler->IsAbsoluteFilePath(path);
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
