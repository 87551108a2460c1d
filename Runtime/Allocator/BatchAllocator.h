#pragma once
// Gathers several arrays, possibly nested inside each other, and commits them as one labelled
// block, setting every array pointer at the end. One allocation and one free for data that lives
// and dies together (per-frame geometry, job data).
//
//     BatchAllocator batch;
//     batch.Allocate(positions, vertexCount);
//     const int parts = batch.Allocate(submeshes, 2);
//     batch.AllocateNested<int>(parts, offsetof(Submesh, indices), indexCount); // submeshes[0].indices
//     void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitUninitialized);
//     ...
//     free_alloc_internal(block, kMemTempJobAlloc, __FILE__, __LINE__);
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class BatchAllocator
{
public:
    enum CommitClearMode
    {
        kCommitClear = 0,         // the block is zero-filled
        kCommitUninitialized = 1, // the block is left as the allocator returned it
    };

    static constexpr size_t kMaxEntries = 64;

    BatchAllocator() = default;
    BatchAllocator(const BatchAllocator&) = delete;
    BatchAllocator& operator=(const BatchAllocator&) = delete;

    // An array of count T; `target` receives its address on commit. Returns the entry's index, which
    // nested entries name as their parent.
    template <typename T>
    int Allocate(T*& target, size_t count, size_t alignment = alignof(T))
    {
        AllocateInternal(reinterpret_cast<uintptr_t>(&target), -1, sizeof(T), count, alignment);
        return static_cast<int>(m_EntryCount - 1);
    }

    // An array of count T whose pointer lies pointerOffset bytes into the region of entry `parent`.
    template <typename T>
    int AllocateNested(int parent, size_t pointerOffset, size_t count, size_t alignment = alignof(T))
    {
        AllocateInternal(pointerOffset, parent, sizeof(T), count, alignment);
        return static_cast<int>(m_EntryCount - 1);
    }

    // Moves the existing array `target` into the batch, keeping min(newCount, oldCount) elements.
    template <typename T>
    int Reallocate(T*& target, size_t newCount, size_t oldCount, size_t alignment = alignof(T))
    {
        ReallocateInternal(reinterpret_cast<void**>(&target), sizeof(T), newCount, oldCount, alignment);
        return static_cast<int>(m_EntryCount - 1);
    }

    // target: the address of the pointer to set, or with parent >= 0 its byte offset inside the
    // parent entry's region. Parents must be added before their children.
    void AllocateInternal(uintptr_t target, int parent, size_t elementSize, size_t count, size_t alignment);
    void ReallocateInternal(void** target, size_t elementSize, size_t newCount, size_t oldCount, size_t alignment);

    // Rounds the block up to whole cache lines and aligns it to one.
    void PadToCacheLine();

    // Allocates the block under the label and points every entry's pointer into it. The caller
    // frees the block with free_alloc_internal under the same label.
    [[nodiscard]] void* Commit(const MemLabelId& label, CommitClearMode clearMode);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }

private:
    struct Entry
    {
        uintptr_t target;
        int32_t parent;
        uint64_t offset;
        uint64_t copySize;
    };

    void AddEntry(uintptr_t target, int parent, size_t size, size_t alignment, size_t copySize);

    uint64_t m_TotalSize = 0;
    uint64_t m_EntryCount = 0;
    uint64_t m_Alignment = 4;
    Entry m_Entries[kMaxEntries];
};
