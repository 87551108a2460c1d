#pragma once
// The parts of a memory snapshot file (see MemorySnapshotFileWriter). A Block is one logical byte
// stream written to the file in 4096-byte chunks as it fills; a chapter lists the entries of one
// entry type by their logical offsets in its block and writes its record when the file closes.
// Used by the writer's thread only.
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/DynamicArray.h"

class BufferSerializeState;

namespace memoryprofiling
{
class Block
{
public:
    explicit Block(const MemLabelId& label);
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Appends to the chunk buffer; each full chunk goes to the stream at its current position.
    void Append(const void* data, size_t size, BufferSerializeState& stream);
    // Writes a partly filled chunk (nothing when the buffer is empty).
    void Flush(BufferSerializeState& stream);
    // u64 chunk size, u64 total bytes, one u64 stream position per chunk.
    void WriteHeader(BufferSerializeState& stream) const;

    uint64_t GetTotalBytes() const { return m_TotalBytes; }

private:
    uint8_t m_Buffer[kBlockChunkSize];
    uint32_t m_BufferFill = 0;
    uint64_t m_TotalBytes = 0;
    dynamic_array<uint64_t> m_ChunkPositions;
};

class Chapter
{
public:
    explicit Chapter(uint32_t blockIndex) : m_BlockIndex(blockIndex) {}
    virtual ~Chapter() = default;
    Chapter(const Chapter&) = delete;
    Chapter& operator=(const Chapter&) = delete;

    // One entry of `size` bytes that begins at `offset` in the chapter's block.
    virtual void AddEntry(uint64_t offset, uint32_t size) = 0;
    virtual void Write(BufferSerializeState& stream) const = 0;

protected:
    uint32_t m_BlockIndex;
};

// Format 1: only the latest entry counts.
class SingleValueChapter final : public Chapter
{
public:
    using Chapter::Chapter;
    void AddEntry(uint64_t offset, uint32_t size) override;
    // u16 format, u32 block index, u32 entry size, u64 offset.
    void Write(BufferSerializeState& stream) const override;

private:
    uint32_t m_EntrySize = 0;
    uint64_t m_Offset = 0;
};

// Format 2: entries of one size back to back from offset 0.
class ConstantSizeArrayChapter final : public Chapter
{
public:
    using Chapter::Chapter;
    void AddEntry(uint64_t offset, uint32_t size) override;
    // u16 format, u32 block index, u32 entry size (the first entry's), u32 entry count.
    void Write(BufferSerializeState& stream) const override;

private:
    uint32_t m_EntrySize = 0;
    uint32_t m_EntryCount = 0;
};

// Format 3: entries of any size (also 0) back to back from offset 0.
class DynamicSizeArrayChapter final : public Chapter
{
public:
    DynamicSizeArrayChapter(uint32_t blockIndex, const MemLabelId& label);
    void AddEntry(uint64_t offset, uint32_t size) override;
    // u16 format, u32 block index, u32 entry count, one u64 offset per entry, u64 total size.
    void Write(BufferSerializeState& stream) const override;

private:
    dynamic_array<uint64_t> m_Offsets;
    // Where the last entry ends: bytes of an entry that was abandoned midway lie beyond it.
    uint64_t m_TotalSize = 0;
};
} // namespace memoryprofiling
