#pragma once
// The handler of files held in memory under one root ("mem:/"). Its namespace is a flat,
// case-insensitive table of nodes: a file node holds a store (MemoryFileData), a directory node
// none, and a node may exist without nodes for its parents. A path's key is its part after the
// root, without leading '/' and one trailing '/', lower case. Files opened for reading share the
// node's store; opening for writing locks the node exclusively, and a copied node shares its
// source's store until it is first written.
//
// One recursive mutex guards the table and every node; the bytes are read and written outside it,
// on the stores, which guard themselves. Any thread may use the handler.
#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class MemoryFileData;

class MemoryFileSystem final : public FileSystemHandler
{
public:
    // The root is kept without a trailing '/'; the root directory exists from the start.
    explicit MemoryFileSystem(const char* root);
    // Open files keep their stores alive.
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // The reference count of the file's store: 0 without a node or a store.
    int GetFileRefCount(const char* path);

    // Reading needs a file node that is not open for writing; writing creates a missing file node
    // and needs one that is not open for writing. Readers do not block a writer.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, VFS::FileSize position, uint64_t size, void* buffer, uint64_t* bytesRead,
              FileReadFlags flags) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags flags) override;
    bool Write(FileEntryData& entry, VFS::FileSize position, uint64_t size, const void* data,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Also after a failed open; the node is unlocked once no other open file holds its store.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, VFS::FileOffset offset, FileOrigin origin) override;
    VFS::FileSize Position(const FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, VFS::FileSize length) override;
    // The open file's size, else the node's; 0 for a directory or a missing node.
    VFS::FileSize Size(const FileEntryData& entry) override;

    // The root occurs anywhere in the path.
    bool CanHandle(core::string_ref path) const override;
    core::string ToAbsolute(core::string_ref path) override;
    bool IsAbsoluteFilePath(core::string_ref path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;
    // True when a node exists for the path without its last component.
    bool Parent(const FileEntryData& entry, core::string& parent) override;
    const char* Filename(const FileEntryData& entry) override;
    bool IsDir(const FileEntryData& entry) override;
    bool IsFile(const FileEntryData& entry) override;
    bool IsHidden(const FileEntryData& entry) override;
    bool IsSymLink(const FileEntryData& entry) override;
    DateTime LastModified(const FileEntryData& entry) override;
    // A file node open for writing.
    bool IsLocked(const FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    // An existing node fails with kFileSystemErrorAlreadyExists.
    bool CreateAsDir(FileEntryData& entry) override;
    // The root cannot be deleted; a directory with nodes below it only recursively.
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool MoveToTrash(FileEntryData& entry) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // The destination shares the source's store until its first open for writing.
    bool Copy(FileEntryData& from, FileEntryData& to) override;
    // Moves a file or a directory with everything below it; not onto an existing directory, not into
    // itself, and not while one of the files is open for writing.
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override;
    bool HasFastHash(const FileEntryData& entry, Hash128& hash) override;
    bool MakeLocal(FileEntryData& entry, bool force) override;
    bool ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                 VFS::FileSize& size) override;
    // Names keep the letter case they were written with; absolute requests get absolute paths.
    bool Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive, void** cookie,
                   FileEnumerationFlag flags) override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) override;

private:
    struct Node;
    typedef core::flat_map<core::string, Node*> NodeMap;

    // The path after the root, without leading '/' and one trailing '/', letters as written.
    core::string_ref RelativePath(core::string_ref path) const;
    core::string Key(core::string_ref path) const;
    Node* FindNode(core::string_ref path);
    // An existing node is returned whatever its kind.
    Node* FindOrCreateNode(core::string_ref path, bool isFile);
    void DeleteNode(NodeMap::iterator position);

    NodeMap m_Nodes;
    Mutex m_Mutex;
    core::string m_Root;
};
