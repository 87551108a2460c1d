#include "Modules/Profiler/MemorySnapshot/MemorySnapshotOperation.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotScriptCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

MemorySnapshotOperation::DeserializeData::DeserializeData(const MemLabelId& label, const core::string& path)
    : ring(kRingSize, label), path(path, label), writer(label, kFileBufferSize)
{
}

void MemorySnapshotOperation::DeserializeData::Invalidate()
{
    ring.Invalidate();
    writer.SetAbort(true);
    success = false;
}

MemorySnapshotOperation::MemorySnapshotOperation(const MemLabelId& label) : m_Label(label) {}

MemorySnapshotOperation::~MemorySnapshotOperation()
{
    FreeLocalData();
    DestroyCustomAllocator();
}

void MemorySnapshotOperation::CreateCustomAllocator()
{
    profiling::memory::CreateCustomAllocator(m_Custom, m_Label);
}

void MemorySnapshotOperation::DestroyCustomAllocator()
{
    profiling::memory::DestroyCustomAllocator(m_Custom, m_Label);
}

void MemorySnapshotOperation::FreeLocalData()
{
    if (m_LocalData == nullptr)
        return;
    m_LocalData->writer.Close();
    OXLEN_DELETE(m_LocalData, m_Custom.label);
}

bool MemorySnapshotOperation::Initialize(const core::string& path, uint32_t flags)
{
    CreateCustomAllocator();
    SetFlags(flags);
    m_LocalData = OXLEN_NEW(DeserializeData, m_Custom.label)(m_Custom.label, path);
    if ((flags & kRefuseLocalFileFlag) != 0 || !m_LocalData->writer.OpenFile(path, nullptr))
    {
        ErrorStringMsg("Failed to create memory snapshot file: %s", path.c_str());
        OXLEN_DELETE(m_LocalData, m_Custom.label);
        return false;
    }
    return true;
}

void MemorySnapshotOperation::CaptureSnapshot()
{
    if (m_LocalData == nullptr)
        return;
    dynamic_array<uint8_t> metadata(m_Custom.label);
    profiling::memory::PrepareMetadata(metadata);
    MemorySnapshotProcess process(m_Custom.label, m_Flags, m_LocalData->writer);
    process.Process(metadata);
}

void MemorySnapshotOperation::CaptureSnapshot(ChunkCallback chunkCallback, void* userData)
{
    dynamic_array<uint8_t> metadata(m_Custom.label);
    profiling::memory::PrepareMetadata(metadata);
    BufferSerializeState output(kStreamBufferSize, m_Custom.label, chunkCallback, userData);
    MemorySnapshotProcess process(m_Custom.label);
    process.RunSerialization(output, m_Flags, metadata);
}

void MemorySnapshotOperation::Invalidate()
{
    if (m_LocalData != nullptr)
        m_LocalData->Invalidate();
}

void MemorySnapshotOperation::Finalize()
{
    if (m_LocalData == nullptr)
    {
        profiling::memory::FinalizeSnapshot(core::string(kMemTempAlloc), false);
        return;
    }
    // A file that could not be written whole is no snapshot.
    if (!m_LocalData->writer.Close())
        m_LocalData->success = false;
    profiling::memory::FinalizeSnapshot(m_LocalData->path, m_LocalData->success);
    FreeLocalData();
}
