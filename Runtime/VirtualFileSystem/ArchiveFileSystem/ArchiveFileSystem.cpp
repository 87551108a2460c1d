#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/EnumerationFilter.h"
#include "Runtime/VirtualFileSystem/IFileEntryOperations.h"

using namespace ArchiveStorageHeader;

namespace
{
profiling::Marker s_ArchiveFileSystemMount(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemMount",
                                           profiling::Marker::kFlagNone);
profiling::Marker s_ArchiveFileSystemOpen(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemOpen",
                                          profiling::Marker::kFlagNone);
profiling::Marker s_ArchiveFileSystemClose(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemClose",
                                           profiling::Marker::kFlagNone);
profiling::Marker s_ArchiveFileSystemSize(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemSize",
                                          profiling::Marker::kFlagNone);
profiling::Marker s_ArchiveFileSystemRead(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemRead",
                                          profiling::Marker::kFlagNone);
profiling::Marker s_ArchiveFileSystemWrite(profiling::kProfilerCategoryLoading, "Loading.ArchiveFileSystemWrite",
                                           profiling::Marker::kFlagNone);

core::string ItemKey(const ArchiveStorageReader& reader, const Node& node)
{
    core::string key(reader.GetMountPrefix(), kMemFile);
    key.append(node.path);
    return key;
}
} // namespace

ArchiveFileSystem::ArchiveFileSystem(const MemLabelId& label, const char* mountPoint)
    : m_Label(label), m_MountPoint(mountPoint, label), m_Readers(label), m_ReadersByPath(label), m_Items(label)
{
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.resize(m_MountPoint.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& mounted : m_ReadersByPath)
        mounted.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* prefix)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemMount);
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    const core::string path(archivePath, kMemFile);
    if (reader->Initialize(path, 0) != 0)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(prefix != nullptr ? prefix : "");
    reader->SetMountDirectory(DeleteLastPathNameComponent(path));
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_ReadersByPath.insert(path, reader).second)
        {
            reader->Release();
            return false;
        }
        AddStorage(reader);
    }
    // Closed until a file in it is opened. Outside the mutex, as every call that may use the
    // reader's file: reopening it may come back into this handler (the data folder's chain asks it
    // first), which must not wait for the mutex while the reader holds its file.
    reader->MakeStorageUnused();
    return true;
}

bool ArchiveFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemMount);
    Mutex::AutoLock lock(m_Mutex);
    AddStorage(reader);
    return true;
}

bool ArchiveFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    RemoveStorage(reader);
    return true;
}

bool ArchiveFileSystem::HasMountedArchives() const
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

void ArchiveFileSystem::AddStorage(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    // Appended after the existing keys, so that of equal keys this archive's stays.
    for (const Node& node : reader->GetDirectory().nodes)
        m_Items.emplace_back_unsorted(ItemKey(*reader, node), ArchiveItem{reader, &node});
    m_Items.sort_and_remove_duplicates();
}

void ArchiveFileSystem::RemoveStorage(ArchiveStorageReader* reader)
{
    ArchiveStorageReader** found = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (found == m_Readers.end())
        return;
    m_Readers.erase(found);
    ItemMap::iterator kept =
        std::remove_if(m_Items.begin(), m_Items.end(),
                       [reader](const ItemMap::value_type& item) { return item.second.reader == reader; });
    m_Items.erase(kept, m_Items.end());

    // The keys it served come back from the newest remaining archive that holds them: appended in
    // mount order, the last one of equal keys stays.
    core::flat_set<core::string> released(kMemTempAlloc);
    for (const Node& node : reader->GetDirectory().nodes)
        released.emplace_back_unsorted(ItemKey(*reader, node));
    released.sort_and_remove_duplicates();
    for (ArchiveStorageReader* remaining : m_Readers)
    {
        for (const Node& node : remaining->GetDirectory().nodes)
        {
            core::string key = ItemKey(*remaining, node);
            if (released.find(key) != released.end())
                m_Items.emplace_back_unsorted(std::move(key), ArchiveItem{remaining, &node});
        }
    }
    m_Items.sort_and_remove_duplicates();
}

core::string_ref ArchiveFileSystem::GetLocalPath(core::string_ref path) const
{
    core::string_ref local = path;
    if (BeginsWith(path, m_MountPoint))
    {
        local = path.substr(m_MountPoint.size());
    }
    else
    {
        for (const ArchiveStorageReader* reader : m_Readers)
        {
            const core::string& directory = reader->GetMountDirectory();
            if (!directory.empty() && BeginsWith(path, directory))
            {
                local = path.substr(directory.size());
                break;
            }
        }
    }
    if (!local.empty() && local.front() == '/')
        local = local.substr(1);
    return local;
}

const ArchiveFileSystem::ArchiveItem* ArchiveFileSystem::FindItemByPath(core::string_ref path) const
{
    const core::string key(GetLocalPath(path), kMemTempAlloc);
    ItemMap::const_iterator found = m_Items.find(key);
    return found != m_Items.end() ? &found->second : nullptr;
}

bool ArchiveFileSystem::BeginsWithMountedPath(core::string_ref path) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (BeginsWith(path, m_MountPoint))
        return true;
    for (const ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& directory = reader->GetMountDirectory();
        if (!directory.empty() && BeginsWith(path, directory))
            return true;
    }
    return false;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemOpen);
    if (permission != kReadPermission)
        return false;
    ArchiveStorageReader* reader = nullptr;
    ArchiveReadFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        const ArchiveItem* item = FindItemByPath(entry.m_path);
        if (item == nullptr)
            return false;
        // The file holds a reference: the reader outlives an unmount from here on.
        reader = item->reader;
        file = OXLEN_NEW(ArchiveReadFile, kMemFile)(*reader, *item->node);
    }
    // A file that cannot be used opens anyway; its reads fail after the reader's message.
    reader->MakeStorageUsed(true);
    entry.m_handler = this;
    entry.m_ioHandler = this;
    entry.m_file = static_cast<IFile*>(file);
    return true;
}

bool ArchiveFileSystem::Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer,
                             uint64_t* bytesRead, FileReadFlags flags)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemRead);
    return ReadOpenIFile(entry, position, size, buffer, bytesRead, flags);
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead,
                             FileReadFlags flags)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemRead);
    return ReadOpenIFile(entry, size, buffer, bytesRead, flags);
}

bool ArchiveFileSystem::Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                              uint64_t* bytesWritten)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemWrite);
    return WriteOpenIFile(entry, position, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemWrite);
    return WriteOpenIFile(entry, size, data, bytesWritten);
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemClose);
    IFile* file = GetOpenIFile(entry);
    const bool wasOpen = file != nullptr;
    OXLEN_DELETE(file, kMemFile);
    entry.m_file = nullptr;
    entry.m_lastError = kFileSystemErrorNone;
    return wasOpen;
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin)
{
    return SeekOpenIFile(entry, offset, origin);
}

VFS::FileSize ArchiveFileSystem::Position(const FileEntryData& entry)
{
    return OpenIFilePosition(entry);
}

bool ArchiveFileSystem::SetLength(FileEntryData&, VFS::FileSize)
{
    return false;
}

VFS::FileSize ArchiveFileSystem::Size(const FileEntryData& entry)
{
    ProfilerMarkerScope sample(s_ArchiveFileSystemSize);
    if (GetOpenIFile(entry) != nullptr)
        return OpenIFileSize(entry);
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr ? item->node->size : 0;
}

bool ArchiveFileSystem::CanHandle(core::string_ref path) const
{
    return BeginsWithMountedPath(path);
}

core::string ArchiveFileSystem::ToAbsolute(core::string_ref path)
{
    core::string absolute(m_MountPoint, kMemTempAlloc);
    absolute.push_back('/');
    absolute.append(path);
    return absolute;
}

bool ArchiveFileSystem::IsAbsoluteFilePath(core::string_ref path)
{
    return BeginsWithMountedPath(path);
}

void ArchiveFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_ioHandler = this;
}

void ArchiveFileSystem::DestroyFileEntry(FileEntryData&) {}

const char* ArchiveFileSystem::Name() const
{
    return "Archive";
}

bool ArchiveFileSystem::Parent(const FileEntryData& entry, core::string& parent)
{
    parent.assign(DeleteLastPathNameComponent(entry.m_path));
    Mutex::AutoLock lock(m_Mutex);
    return FindItemByPath(parent) != nullptr;
}

const char* ArchiveFileSystem::Filename(const FileEntryData& entry)
{
    return entry.m_path;
}

bool ArchiveFileSystem::IsDir(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr && (item->node->flags & kNodeDirectory) != 0;
}

bool ArchiveFileSystem::IsFile(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr && (item->node->flags & kNodeDirectory) == 0;
}

bool ArchiveFileSystem::IsHidden(const FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::IsSymLink(const FileEntryData&)
{
    return false;
}

DateTime ArchiveFileSystem::LastModified(const FileEntryData&)
{
    return DateTime();
}

bool ArchiveFileSystem::IsLocked(const FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::HasFastHash(const FileEntryData&, Hash128&)
{
    return false;
}

bool ArchiveFileSystem::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool ArchiveFileSystem::CreateAsFile(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::CreateAsDir(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool ArchiveFileSystem::MoveToTrash(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::Target(const FileEntryData&, FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystem::Lock(FileEntryData&, FileLockMode)
{
    return false;
}

bool ArchiveFileSystem::Copy(FileEntryData&, FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::MakeLocal(FileEntryData&, bool)
{
    return false;
}

bool ArchiveFileSystem::Touch(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                                VFS::FileSize& size)
{
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr && item->reader->ToLocal(*item->node, localPath, offset, size);
}

bool ArchiveFileSystem::Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void**,
                                  FileEnumerationFlag flags)
{
    const bool absolute = IsAbsoluteFilePath(path);
    Mutex::AutoLock lock(m_Mutex);
    core::string_ref directory = GetLocalPath(path);
    if (!directory.empty() && directory.back() == '/')
        directory = directory.substr(0, directory.size() - 1);
    const core::string key(directory, kMemTempAlloc);
    ItemMap::iterator start = m_Items.begin();
    if (!key.empty())
    {
        start = m_Items.find(key);
        if (start == m_Items.end())
            return false;
        ++start;
    }
    // Keys that only begin like the directory ("dir-x" after "dir") sort among its children.
    const core::string below = key.empty() ? key : key + '/';
    core::string reported(kMemTempAlloc);
    for (ItemMap::iterator it = start; it != m_Items.end() && BeginsWith(it->first, key); ++it)
    {
        const core::string_ref itemKey(it->first);
        if (!BeginsWith(itemKey, below))
            continue;
        if (!recursive && itemKey.substr(below.size()).find('/') != core::string_ref::npos)
            continue;
        const bool isDir = (it->second.node->flags & kNodeDirectory) != 0;
        if (flags != kEnumerateAll && IsSkippedByKindAndName(GetLastPathNameComponent(itemKey), isDir, flags))
            continue;
        reported.clear();
        if (absolute)
        {
            reported.append(it->second.reader->GetMountDirectory());
            reported.push_back('/');
        }
        reported.append(itemKey);
        AppendEnumeratedEntry(*out, reported, isDir, DateTime());
    }
    return true;
}

bool ArchiveFileSystem::Exists(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindItemByPath(entry.m_path) != nullptr;
}
