#pragma once
// Writes one memory snapshot file: the head signature when opened, then the entries' bytes as the
// blocks fill, and at close every block's last chunk, the block headers, the block section, the
// chapter records, the directory and the trailer. Memory use does not grow with the snapshot: a
// chunk buffer per block, the file buffer, and only chunk positions and dynamic entry offsets are
// kept until close.
//
// A writer is used by one thread at a time.
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

class BufferDeserializeState;
class BufferSerializeState;
class FileAccessor;

namespace memoryprofiling
{
class Block;
class Chapter;
} // namespace memoryprofiling

class MemorySnapshotFileWriter
{
public:
    static constexpr size_t kStagingSize = 8192;

    // Everything the writer keeps lives under `label`; the file is buffered in `fileBufferSize` bytes.
    MemorySnapshotFileWriter(const MemLabelId& label, size_t fileBufferSize);
    // Closes an open file first.
    ~MemorySnapshotFileWriter();
    MemorySnapshotFileWriter(const MemorySnapshotFileWriter&) = delete;
    MemorySnapshotFileWriter& operator=(const MemorySnapshotFileWriter&) = delete;

    // Replaces a snapshot at `path` with a new file holding the head signature. Refused (false,
    // logged) while this writer has a file open, for a path outside the application's data folders
    // or naming a file that is no snapshot, and when the file cannot be created or opened. With an
    // exception slot the refusal's message (the argument exception's) is also stored there.
    bool OpenFile(core::string_ref path, core::string* exception);
    bool IsOpen() const { return m_File != nullptr; }

    // One entry of `size` bytes; the type's chapter opens on its first entry.
    void AddEntry(memoryprofiling::EntryType type, const void* data, size_t size);
    // `count` elements of `elementSize` bytes as one entry (null with count 0: an empty entry).
    void AddEntryArray(memoryprofiling::EntryType type, const void* data, size_t elementSize, size_t count);
    // One entry of `size` bytes read from the ring through the staging buffer. False when the read
    // falls short or is cancelled; the entry is then not registered.
    bool StreamEntryData(BufferDeserializeState& source, size_t size, memoryprofiling::EntryType type);

    // Writes the closing sections and closes the file; nothing without an open file. False when any
    // write to the file failed (logged): the file is then incomplete.
    bool Close();

    // Set when the operation is cancelled; the file still closes in a consistent form.
    void SetAbort(bool abort) { m_Abort = abort; }
    bool IsAborted() const { return m_Abort; }

private:
    // The block index of the type's chapter, opening the chapter (and its block) when needed.
    uint32_t OpenChapter(memoryprofiling::EntryType type);
    void AppendToBlock(uint32_t blockIndex, const void* data, size_t size);
    uint64_t StreamPosition() const;
    static void WriteToFile(const void* data, size_t size, void* userData);
    void FreeParts();

    MemLabelId m_Label;
    size_t m_FileBufferSize;
    FileAccessor* m_File = nullptr;
    core::string m_Path;
    // The file's buffered stream while a file is open.
    BufferSerializeState* m_Stream = nullptr;
    dynamic_array<memoryprofiling::Block*> m_Blocks;
    // One per entry type, -1 until its chapter opens; the extra slot is the single-value block.
    int32_t m_BlockIndices[memoryprofiling::kEntryTypeCount + 1];
    memoryprofiling::Chapter* m_Chapters[memoryprofiling::kEntryTypeCount] = {};
    uint8_t m_Staging[kStagingSize];
    bool m_Abort = false;
    bool m_WriteFailed = false;
};
