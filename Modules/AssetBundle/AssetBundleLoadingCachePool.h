#pragma once
// PooledFileCacherManager: one pool of fixed-size read blocks shared by every serialized file of the
// loaded bundles, so that the memory spent reading bundles does not grow with their number. A block
// goes to whichever file asks; when none is free the least recently used block of the pool is
// taken back, or the file's own least recently used block once the file holds its cap. Blocks are
// not pinned: one is valid until the next acquisition. The pool has no lock of its own; its users
// read under the persistent manager's lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

struct PooledFileCacherBlock
{
    uint64_t fileID;
    // Its bytes are at this index times the block size of its file; -1 while never used.
    int32_t blockIndex;
    // Link set 0 threads the list of the block's file, link set 1 the pool-wide list.
    PooledFileCacherBlock* previous[2];
    PooledFileCacherBlock* next[2];
};

// A doubly linked list through one link set of the block records: least recently used at the head.
struct PooledFileCacherBlockList
{
    explicit PooledFileCacherBlockList(uint32_t set = 0) : linkSet(set) {}

    // Appends the block, or moves it to the tail when it is in the list already.
    void MoveToBackAndAddIfNeeded(PooledFileCacherBlock* block);
    // Unlinks the block when it is in the list; nothing otherwise.
    void Remove(PooledFileCacherBlock* block);
    // The blocks, head first.
    void FlattenList(dynamic_array<PooledFileCacherBlock*>& out) const;
    bool Contains(const PooledFileCacherBlock* block) const;

    uint64_t count = 0;
    uint32_t linkSet;
    PooledFileCacherBlock* head = nullptr;
    PooledFileCacherBlock* tail = nullptr;
};

struct PooledFileCacherKey
{
    uint64_t fileID;
    int32_t blockIndex;

    bool operator==(const PooledFileCacherKey& other) const
    {
        return fileID == other.fileID && blockIndex == other.blockIndex;
    }
};

struct PooledFileCacherKeyHash
{
    uint32_t operator()(const PooledFileCacherKey& key) const;
};

class PooledFileCacherManager
{
public:
    PooledFileCacherManager(MemLabelId label, int32_t maxBlocksPerFile, int32_t blockCount, int32_t blockSize);
    ~PooledFileCacherManager();
    PooledFileCacherManager(const PooledFileCacherManager&) = delete;
    PooledFileCacherManager& operator=(const PooledFileCacherManager&) = delete;

    // Drops every cached block. A count below 1, or one whose memory cannot be addressed, is
    // refused with an error and the pool stays as it is.
    void SetBlockCount(int32_t count);
    int32_t GetBlockCount() const { return m_BlockCount; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    // A negative cap (an unsigned script value too large for int) means no cap.
    void SetMaxBlocksPerFile(int32_t count) { m_MaxBlocksPerFile = count; }
    int32_t GetMaxBlocksPerFile() const { return m_MaxBlocksPerFile; }

    uint64_t CreateFileIdentifier() { return m_NextFileID++; }
    // The block of (file, index) in `data`; true when it was not cached and the caller must fill it.
    [[nodiscard]] bool AcquireBlock(uint64_t fileID, int32_t blockIndex, uint8_t** data);
    // Blocks are not pinned.
    void ReleaseBlock() {}
    // Forgets the block of (file, index), whose bytes could not be read, and makes it the first to
    // be reused.
    void DropBlock(uint64_t fileID, int32_t blockIndex);

    // For the tests of the invariants.
    const PooledFileCacherBlockList& GetPoolList() const { return m_PoolList; }
    const PooledFileCacherBlockList* FindFileList(uint64_t fileID) const;
    size_t GetFileListCount() const { return m_FileLists.size(); }
    const PooledFileCacherBlock* FindBlock(uint64_t fileID, int32_t blockIndex) const;
    const PooledFileCacherBlock* GetBlocks() const { return m_Blocks; }
    const uint8_t* GetBlockMemory() const { return m_BlockMemory; }

private:
    void AllocateMemory();
    void DeallocateMemory();
    // Unlinks a block from the list of the file it holds data of, removing a list left empty.
    void DetachFromFile(PooledFileCacherBlock* block);

    uint64_t m_NextFileID;
    MemLabelId m_Label;
    uint8_t* m_BlockMemory;
    PooledFileCacherBlock* m_Blocks;
    core::hash_map<uint64_t, PooledFileCacherBlockList> m_FileLists;
    PooledFileCacherBlockList m_PoolList;
    core::hash_map<PooledFileCacherKey, PooledFileCacherBlock*, PooledFileCacherKeyHash> m_BlockMap;
    int32_t m_MaxBlocksPerFile;
    int32_t m_BlockCount;
    int32_t m_BlockSize;
};
