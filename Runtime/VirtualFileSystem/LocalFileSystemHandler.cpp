#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

char LocalFileSystemHandler::applicationPath[kMaxEntryPathLength + 1];
char LocalFileSystemHandler::currentDirectory[kMaxEntryPathLength + 1];

bool LocalFileSystemHandler::CanHandle(core::string_ref) const
{
    return true;
}

bool LocalFileSystemHandler::IsAbsoluteFilePath(core::string_ref path)
{
    return !path.empty() && path[0] == '/';
}

void LocalFileSystemHandler::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_ioHandler = this;
}

void LocalFileSystemHandler::DestroyFileEntry(FileEntryData&) {}

const char* LocalFileSystemHandler::Name() const
{
    return "Local";
}

bool LocalFileSystemHandler::MakeLocal(FileEntryData& entry, bool force)
{
    return !force && Exists(entry);
}

bool LocalFileSystemHandler::ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                                     VFS::FileSize& size)
{
    if (!Exists(entry))
        return false;
    localPath.assign(entry.m_path);
    offset = 0;
    size = Size(entry);
    return true;
}

bool LocalFileSystemHandler::CanConvertToAbsolutePath(core::string_ref)
{
    return true;
}

core::string LocalFileSystemHandler::GetApplicationPath()
{
    return core::string(applicationPath, kMemTempAlloc);
}

core::string LocalFileSystemHandler::GetApplicationFolder()
{
    const core::string path = GetApplicationPath();
    return core::string(DeleteLastPathNameComponent(path), kMemTempAlloc);
}

core::string LocalFileSystemHandler::GetApplicationContentsPath()
{
    core::string path = GetApplicationFolder();
    path.append("/Data");
    return path;
}

core::string LocalFileSystemHandler::GetApplicationManagedPath()
{
    core::string path = GetApplicationContentsPath();
    path.append("/Managed");
    return path;
}

core::string LocalFileSystemHandler::GetExecutablePath()
{
    return GetApplicationPath();
}

core::string LocalFileSystemHandler::GetSharedApplicationDataFolder()
{
    return core::string(kMemTempAlloc);
}

core::string LocalFileSystemHandler::LastErrorMessage()
{
    return core::string(kMemTempAlloc);
}

int LocalFileSystemHandler::LastError()
{
    return 0;
}

core::string LocalFileSystemHandler::CurrentDirectory()
{
    return core::string(currentDirectory, kMemTempAlloc);
}

core::string LocalFileSystemHandler::SetCurrentDirectory(core::string_ref path)
{
    core::string previous = CurrentDirectory();
    // A shortened directory would make every relative path name another place.
    if (!FileEntryData::CanHold(path))
    {
        ErrorStringMsg("Current directory of %zu characters cannot be kept; it stays '%s'", path.size(),
                       currentDirectory);
        return previous;
    }
    if (!path.empty())
        memcpy(currentDirectory, path.data(), path.size());
    currentDirectory[path.size()] = '\0';
    return previous;
}
