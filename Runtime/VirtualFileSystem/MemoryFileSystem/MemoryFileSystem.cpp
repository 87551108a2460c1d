#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/EnumerationFilter.h"
#include "Runtime/VirtualFileSystem/IFileEntryOperations.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

namespace
{
profiling::Marker s_MemoryFileSystemOpen(profiling::kProfilerCategoryLoading, "Loading.MemoryFileSystemOpen",
                                         profiling::Marker::kFlagNone);
profiling::Marker s_MemoryFileSystemClose(profiling::kProfilerCategoryLoading, "Loading.MemoryFileSystemClose",
                                          profiling::Marker::kFlagNone);
profiling::Marker s_MemoryFileSystemSize(profiling::kProfilerCategoryLoading, "Loading.MemoryFileSystemSize",
                                         profiling::Marker::kFlagNone);
profiling::Marker s_MemoryFileSystemRead(profiling::kProfilerCategoryLoading, "Loading.MemoryFileSystemRead",
                                         profiling::Marker::kFlagNone);
profiling::Marker s_MemoryFileSystemWrite(profiling::kProfilerCategoryLoading, "Loading.MemoryFileSystemWrite",
                                          profiling::Marker::kFlagNone);

// The lock states are the advisory lock's operation codes.
constexpr int kLockShared = 1;

void ReleaseStore(MemoryFileData*& data)
{
    if (data != nullptr)
        data->Release();
    data = nullptr;
}
} // namespace

struct MemoryFileSystem::Node
{
    // Null for a directory.
    MemoryFileData* data = nullptr;
    DateTime lastModified;
    int lockState = kNoLock;
    uint32_t flags = 0;
    // The store is another node's too: it is copied before the first write.
    bool shared = false;
    // The relative path as written, when its letter case differs from the key.
    core::string relativePath{kMemFile};
};

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Nodes(kMemFile), m_Root(root, kMemString)
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.resize(m_Root.size() - 1);
    FindOrCreateNode(m_Root, false);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Nodes)
    {
        ReleaseStore(item.second->data);
        OXLEN_DELETE(item.second, kMemFile);
    }
}

core::string_ref MemoryFileSystem::RelativePath(core::string_ref path) const
{
    const size_t root = path.find(core::string_ref(m_Root));
    core::string_ref relative = root != core::string_ref::npos ? path.substr(root + m_Root.size()) : path;
    while (!relative.empty() && relative.front() == '/')
        relative = relative.substr(1);
    if (!relative.empty() && relative.back() == '/')
        relative = relative.substr(0, relative.size() - 1);
    return relative;
}

core::string MemoryFileSystem::Key(core::string_ref path) const
{
    core::string key(RelativePath(path), kMemTempAlloc);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(core::string_ref path)
{
    NodeMap::iterator found = m_Nodes.find(Key(path));
    return found != m_Nodes.end() ? found->second : nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::FindOrCreateNode(core::string_ref path, bool isFile)
{
    const core::string key = Key(path);
    NodeMap::iterator found = m_Nodes.find(key);
    if (found != m_Nodes.end())
        return found->second;
    Node* node = OXLEN_NEW(Node, kMemFile)();
    if (isFile)
        node->data = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    const core::string_ref written = RelativePath(path);
    if (written != core::string_ref(key))
        node->relativePath.assign(written);
    m_Nodes.insert(key, node);
    return node;
}

void MemoryFileSystem::DeleteNode(NodeMap::iterator position)
{
    ReleaseStore(position->second->data);
    OXLEN_DELETE(position->second, kMemFile);
    m_Nodes.erase(position);
}

int MemoryFileSystem::GetFileRefCount(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(path);
    return node != nullptr && node->data != nullptr ? node->data->GetRefCount() : 0;
}

bool MemoryFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemOpen);
    if (permission < kReadPermission || permission > kAppendPermission)
        return false;
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        Node* node = permission == kReadPermission ? FindNode(entry.m_path) : FindOrCreateNode(entry.m_path, true);
        // Directories hold no bytes to open.
        if (node == nullptr || node->data == nullptr || node->lockState == kExclusive)
            return false;
        if (permission == kReadPermission)
        {
            node->lockState = kLockShared;
        }
        else
        {
            if (node->shared)
            {
                if (MemoryFileData* copy = node->data->Clone())
                {
                    ReleaseStore(node->data);
                    node->data = copy;
                }
                node->shared = false;
            }
            node->lockState = kExclusive;
        }
        file = OXLEN_NEW(MemoryFile, kMemFile)(kMemFile, node->data, permission);
    }
    if (permission == kWritePermission)
        file->SetLength(0);
    else if (permission == kAppendPermission && !file->Seek(0, kEnding))
        file->Close();
    if (!file->IsOpen())
    {
        OXLEN_DELETE(file, kMemFile);
        entry.m_lastError = kFileSystemErrorUnknown;
        return false;
    }
    entry.m_handler = this;
    entry.m_ioHandler = this;
    entry.m_file = static_cast<IFile*>(file);
    return true;
}

bool MemoryFileSystem::Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer,
                            uint64_t* bytesRead, FileReadFlags flags)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemRead);
    return ReadOpenIFile(entry, position, size, buffer, bytesRead, flags);
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemRead);
    return ReadOpenIFile(entry, size, buffer, bytesRead, flags);
}

bool MemoryFileSystem::Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
                             uint64_t* bytesWritten)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemWrite);
    return WriteOpenIFile(entry, position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemWrite);
    return WriteOpenIFile(entry, size, data, bytesWritten);
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemClose);
    IFile* file = GetOpenIFile(entry);
    OXLEN_DELETE(file, kMemFile);
    entry.m_file = nullptr;
    entry.m_lastError = kFileSystemErrorNone;
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_path);
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->lockState = kNoLock;
    return true;
}

bool MemoryFileSystem::Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin)
{
    return SeekOpenIFile(entry, offset, origin);
}

VFS::FileSize MemoryFileSystem::Position(const FileEntryData& entry)
{
    return OpenIFilePosition(entry);
}

bool MemoryFileSystem::SetLength(FileEntryData& entry, VFS::FileSize length)
{
    return SetOpenIFileLength(entry, length);
}

VFS::FileSize MemoryFileSystem::Size(const FileEntryData& entry)
{
    ProfilerMarkerScope sample(s_MemoryFileSystemSize);
    if (GetOpenIFile(entry) != nullptr)
        return OpenIFileSize(entry);
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

bool MemoryFileSystem::CanHandle(core::string_ref path) const
{
    return path.find(core::string_ref(m_Root)) != core::string_ref::npos;
}

core::string MemoryFileSystem::ToAbsolute(core::string_ref path)
{
    return AppendPathName(m_Root, path);
}

bool MemoryFileSystem::IsAbsoluteFilePath(core::string_ref path)
{
    return path.starts_with(core::string_ref(m_Root));
}

void MemoryFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_ioHandler = this;
}

void MemoryFileSystem::DestroyFileEntry(FileEntryData&) {}

const char* MemoryFileSystem::Name() const
{
    return "Memory";
}

bool MemoryFileSystem::Parent(const FileEntryData& entry, core::string& parent)
{
    parent.assign(DeleteLastPathNameComponent(entry.m_path));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent) != nullptr;
}

const char* MemoryFileSystem::Filename(const FileEntryData& entry)
{
    return entry.Filename();
}

bool MemoryFileSystem::IsDir(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::IsFile(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data != nullptr;
}

bool MemoryFileSystem::IsHidden(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && (node->flags & kFileFlagHidden) != 0;
}

bool MemoryFileSystem::IsSymLink(const FileEntryData&)
{
    return false;
}

DateTime MemoryFileSystem::LastModified(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr ? node->lastModified : DateTime();
}

bool MemoryFileSystem::IsLocked(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data != nullptr && node->lockState == kExclusive;
}

bool MemoryFileSystem::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_path);
    if (node == nullptr)
        return false;
    node->flags = (node->flags & ~mask) | flags;
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.m_path) != nullptr)
        return false;
    FindOrCreateNode(entry.m_path, true);
    return true;
}

bool MemoryFileSystem::CreateAsDir(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string_ref path = StandardizePathName(entry.m_path);
    if (FindNode(path) != nullptr)
    {
        entry.m_lastError = kFileSystemErrorAlreadyExists;
        return false;
    }
    FindOrCreateNode(path, false);
    entry.m_lastError = kFileSystemErrorNone;
    return true;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string key = Key(entry.m_path);
    NodeMap::iterator found = m_Nodes.find(key);
    if (key.empty() || found == m_Nodes.end())
        return false;
    if (found->second->data == nullptr)
    {
        // Only keys that continue with '/' lie below the directory: "dir-x" sorts among them but is
        // a sibling.
        const core::string below = key + '/';
        dynamic_array<core::string> descendants(kMemTempAlloc);
        for (NodeMap::iterator it = found + 1; it != m_Nodes.end() && BeginsWith(it->first, key); ++it)
        {
            if (BeginsWith(it->first, below))
                descendants.push_back(it->first);
        }
        if (!descendants.empty() && !recursive)
            return false;
        for (const core::string& descendant : descendants)
            DeleteNode(m_Nodes.find(descendant));
        found = m_Nodes.find(key);
    }
    DeleteNode(found);
    return true;
}

bool MemoryFileSystem::MoveToTrash(FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::Target(const FileEntryData&, FileSystemEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockMode)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntryData& from, FileEntryData& to)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* source = FindNode(from.m_path);
    if (source == nullptr || source->data == nullptr || source->lockState == kExclusive)
        return false;
    Node* destination = FindOrCreateNode(to.m_path, false);
    // Referenced first: source and destination may be one node.
    source->data->AddRef();
    ReleaseStore(destination->data);
    destination->data = source->data;
    destination->shared = true;
    return true;
}

bool MemoryFileSystem::AtomicMove(FileEntryData& from, FileEntryData& to)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string fromKey = Key(from.m_path);
    const core::string toKey = Key(to.m_path);
    NodeMap::iterator source = m_Nodes.find(fromKey);
    if (fromKey.empty() || source == m_Nodes.end())
        return false;
    // A directory moved below itself would have to hold itself.
    const core::string fromBelow = fromKey + '/';
    if (toKey == fromKey || BeginsWith(toKey, fromBelow))
        return false;
    if (const Node* existing = FindNode(to.m_path))
    {
        if (existing->data == nullptr || existing->lockState == kExclusive)
            return false;
    }

    dynamic_array<core::string> moved(kMemTempAlloc);
    moved.push_back(fromKey);
    if (source->second->data == nullptr)
    {
        for (NodeMap::iterator it = source + 1; it != m_Nodes.end() && BeginsWith(it->first, fromKey); ++it)
        {
            if (BeginsWith(it->first, fromBelow))
                moved.push_back(it->first);
        }
    }
    for (const core::string& key : moved)
    {
        const Node* node = m_Nodes.find(key)->second;
        if (node->data != nullptr && node->lockState == kExclusive)
            return false;
    }

    const core::string_ref toWritten = RelativePath(to.m_path);
    for (const core::string& key : moved)
    {
        NodeMap::iterator position = m_Nodes.find(key);
        Node* node = position->second;
        const core::string& written = node->relativePath.empty() ? key : node->relativePath;
        core::string targetPath(toWritten, kMemTempAlloc);
        targetPath.append(core::string_ref(written).substr(fromKey.size()));
        Node* target = FindOrCreateNode(targetPath, false);
        ReleaseStore(target->data);
        target->data = node->data;
        target->lastModified = node->lastModified;
        target->flags = node->flags;
        target->shared = node->shared;
        node->data = nullptr;
        DeleteNode(m_Nodes.find(key));
    }
    return true;
}

bool MemoryFileSystem::HasFastHash(const FileEntryData&, Hash128&)
{
    return false;
}

bool MemoryFileSystem::MakeLocal(FileEntryData&, bool)
{
    return false;
}

bool MemoryFileSystem::ToLocal(const FileEntryData&, core::string&, VFS::FileSize&, VFS::FileSize&)
{
    return false;
}

bool MemoryFileSystem::Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void**,
                                 FileEnumerationFlag flags)
{
    const core::string key = Key(path);
    const bool absolute = IsAbsoluteFilePath(path);
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator start = m_Nodes.find(key);
    if (start == m_Nodes.end())
        return false;
    const core::string below = key.empty() ? key : key + '/';
    core::string reported(kMemTempAlloc);
    for (NodeMap::iterator it = start + 1; it != m_Nodes.end() && BeginsWith(it->first, key); ++it)
    {
        const core::string_ref itemKey(it->first);
        if (!BeginsWith(itemKey, below))
            continue;
        if (!recursive && itemKey.substr(below.size()).find('/') != core::string_ref::npos)
            continue;
        const Node* node = it->second;
        const bool isDir = node->data == nullptr;
        const core::string_ref written = node->relativePath.empty() ? itemKey : core::string_ref(node->relativePath);
        if (flags != kEnumerateAll && IsSkippedByKindAndName(GetLastPathNameComponent(written), isDir, flags))
            continue;
        reported.clear();
        if (absolute)
        {
            reported.append(m_Root);
            reported.push_back('/');
        }
        reported.append(written);
        AppendEnumeratedEntry(*out, reported, isDir, node->lastModified);
    }
    return true;
}

bool MemoryFileSystem::Touch(FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::Exists(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.m_path) != nullptr;
}
