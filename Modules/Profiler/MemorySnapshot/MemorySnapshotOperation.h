#pragma once
// One memory snapshot: its own allocator and label, its capture flags and, for a snapshot written
// on the device, the local-file data (the file writer and the path). A capture is synchronous: the
// operation lives for the call that requested it. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotCustomAllocator.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"

class MemorySnapshotOperation
{
public:
    static constexpr size_t kRingSize = 256 * 1024;
    static constexpr size_t kFileBufferSize = 4096;
    static constexpr size_t kStreamBufferSize = 65536;
    // Flag bit 27: a local file is refused.
    static constexpr uint32_t kRefuseLocalFileFlag = 0x08000000;

    // What a snapshot written on the device keeps until it is finalized.
    struct DeserializeData
    {
        DeserializeData(const MemLabelId& label, const core::string& path);

        BufferDeserializeState ring;
        core::string path;
        bool success = true;
        MemorySnapshotFileWriter writer;

        // Cancels: a waiting reader returns, the writer closes what it has, the snapshot failed.
        void Invalidate();
    };

    // Receives each filled stream buffer of a capture sent to the tool.
    typedef void (*ChunkCallback)(const void* data, size_t size, void* userData);

    explicit MemorySnapshotOperation(const MemLabelId& label);
    // Closes and frees remaining local-file data, then removes the allocator.
    ~MemorySnapshotOperation();
    MemorySnapshotOperation(const MemorySnapshotOperation&) = delete;
    MemorySnapshotOperation& operator=(const MemorySnapshotOperation&) = delete;

    void CreateCustomAllocator();
    void DestroyCustomAllocator();
    void SetFlags(uint32_t flags) { m_Flags = flags; }

    // For a local file: the allocator, the flags and the opened file. False (logged) when flag bit
    // 27 is set or the file cannot be opened.
    bool Initialize(const core::string& path, uint32_t flags);
    // Captures into the local file.
    void CaptureSnapshot();
    // Captures as the stream to the tool, handing every filled buffer (and the last) to the callback.
    void CaptureSnapshot(ChunkCallback chunkCallback, void* userData);

    void Invalidate();
    // Closes the local file and reports it (or, without one, reports a snapshot without a file).
    void Finalize();

private:
    void FreeLocalData();

    MemLabelId m_Label;
    DeserializeData* m_LocalData = nullptr;
    uint32_t m_Flags = 0;
    profiling::memory::MemorySnapshotCustomAllocator m_Custom;
};
