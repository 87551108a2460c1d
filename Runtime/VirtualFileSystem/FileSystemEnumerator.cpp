#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"

#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
void EnumerateFolder(const char* path, FileSystemEnumerator::Callback callback, void* userData,
                     FileEnumerationFlag flags)
{
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    if (!GetFileSystem().Enumerate(path, &entries, false, flags))
        return;
    dynamic_array<size_t> descend(kMemTempAlloc);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (callback(entries[i], userData) && entries[i].m_isDir && !entries[i].m_isSymLink)
            descend.push_back(i);
    }
    for (size_t index : descend)
        EnumerateFolder(entries[index].path, callback, userData, flags);
}
} // namespace

FileSystemEnumerator::FileSystemEnumerator() : m_MountPoints(kMemFile) {}

void FileSystemEnumerator::Mount(core::string_ref path, FileSystemHandler* handler)
{
    if (handler == nullptr)
        handler = GetFileSystem().LocalFileSystem();
    m_MountPoints.push_back(MountPoint{core::string(path, kMemString), handler});
}

void FileSystemEnumerator::Clear()
{
    m_MountPoints.clear();
}

bool FileSystemEnumerator::Enumerate(Callback callback, void* userData, FileEnumerationFlag flags) const
{
    for (const MountPoint& mountPoint : m_MountPoints)
        EnumerateFolder(mountPoint.path.c_str(), callback, userData, flags);
    return true;
}
