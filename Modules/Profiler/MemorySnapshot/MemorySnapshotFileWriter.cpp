#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotChapters.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

using namespace memoryprofiling;

namespace
{
// The extra slot of the block-index table: the block all single-value chapters share.
constexpr uint32_t kSingleValueBlockSlot = kEntryTypeCount;

// Logs the refusal and, when the caller has a slot for it, hands the message over.
bool Refuse(const core::string& message, core::string* exception)
{
    ErrorString(message.c_str());
    if (exception != nullptr)
        exception->assign(message.c_str(), message.size());
    return false;
}
} // namespace

MemorySnapshotFileWriter::MemorySnapshotFileWriter(const MemLabelId& label, size_t fileBufferSize)
    : m_Label(label), m_FileBufferSize(fileBufferSize), m_Path(label), m_Blocks(label)
{
    for (int32_t& index : m_BlockIndices)
        index = -1;
}

MemorySnapshotFileWriter::~MemorySnapshotFileWriter()
{
    Close();
    FreeParts();
}

void MemorySnapshotFileWriter::FreeParts()
{
    for (Chapter*& chapter : m_Chapters)
        OXLEN_DELETE(chapter, m_Label);
    for (Block*& block : m_Blocks)
        OXLEN_DELETE(block, m_Label);
    m_Blocks.clear_dealloc();
    for (int32_t& index : m_BlockIndices)
        index = -1;
}

bool MemorySnapshotFileWriter::OpenFile(core::string_ref path, core::string* exception)
{
    if (m_File != nullptr)
        return Refuse(core::string("Only one memory snapshot writer can be open at a given time.", kMemTempAlloc),
                      exception);
    core::string resolved(kMemTempAlloc);
    core::string error(kMemTempAlloc);
    if (!ResolveSnapshotFilePath(path, resolved, error))
        return Refuse(error, exception);

    FileSystemEntry entry(resolved);
    if (entry.Exists())
        entry.Delete(false);
    // Creation is exclusive: whatever appeared at the path since the check makes it fail.
    if (!entry.CreateAsFile())
        return Refuse(Format("Failed to create file %s.", resolved.c_str()), exception);
    FileAccessor* file = OXLEN_NEW(FileAccessor, m_Label)();
    if (!file->Open(entry, kWritePermission, kNormalBehavior))
    {
        OXLEN_DELETE(file, m_Label);
        return Refuse(Format("Failed to open file %s.", resolved.c_str()), exception);
    }

    // A writer may be reused: the new file starts from nothing.
    FreeParts();
    m_File = file;
    m_Path.assign(resolved.c_str(), resolved.size());
    m_Abort = false;
    m_WriteFailed = false;
    // Stream positions count from the file's first byte.
    m_Stream = OXLEN_NEW(BufferSerializeState, m_Label)(m_FileBufferSize, m_Label, &WriteToFile, this);
    m_Stream->WriteToBuffer(kHeadSignature);
    return true;
}

uint64_t MemorySnapshotFileWriter::StreamPosition() const
{
    return m_Stream->GetTotalBytesWritten();
}

void MemorySnapshotFileWriter::WriteToFile(const void* data, size_t size, void* userData)
{
    MemorySnapshotFileWriter& writer = *static_cast<MemorySnapshotFileWriter*>(userData);
    if (writer.m_File == nullptr || writer.m_WriteFailed)
        return;
    uint64_t written = 0;
    if (!writer.m_File->Write(size, data, &written) || written != size)
        writer.m_WriteFailed = true;
}

uint32_t MemorySnapshotFileWriter::OpenChapter(EntryType type)
{
    if (m_BlockIndices[type] >= 0)
        return static_cast<uint32_t>(m_BlockIndices[type]);
    const uint32_t format = s_EntryFormats[type];
    // Single values share one block; every array has its own.
    const bool single = format == kChapterFormatSingleValue;
    if (!single || m_BlockIndices[kSingleValueBlockSlot] < 0)
    {
        m_Blocks.push_back(OXLEN_NEW(Block, m_Label)(m_Label));
        if (single)
            m_BlockIndices[kSingleValueBlockSlot] = static_cast<int32_t>(m_Blocks.size() - 1);
    }
    const uint32_t blockIndex = single ? static_cast<uint32_t>(m_BlockIndices[kSingleValueBlockSlot])
                                       : static_cast<uint32_t>(m_Blocks.size() - 1);
    if (format == kChapterFormatSingleValue)
        m_Chapters[type] = OXLEN_NEW(SingleValueChapter, m_Label)(blockIndex);
    else if (format == kChapterFormatConstantSizeArray)
        m_Chapters[type] = OXLEN_NEW(ConstantSizeArrayChapter, m_Label)(blockIndex);
    else
        m_Chapters[type] = OXLEN_NEW(DynamicSizeArrayChapter, m_Label)(blockIndex, m_Label);
    m_BlockIndices[type] = static_cast<int32_t>(blockIndex);
    return blockIndex;
}

void MemorySnapshotFileWriter::AppendToBlock(uint32_t blockIndex, const void* data, size_t size)
{
    if (size != 0)
        m_Blocks[blockIndex]->Append(data, size, *m_Stream);
}

void MemorySnapshotFileWriter::AddEntry(EntryType type, const void* data, size_t size)
{
    if (m_File == nullptr || type >= kEntryTypeCount)
        return;
    const uint32_t blockIndex = OpenChapter(type);
    const uint64_t offset = m_Blocks[blockIndex]->GetTotalBytes();
    AppendToBlock(blockIndex, data, size);
    m_Chapters[type]->AddEntry(offset, static_cast<uint32_t>(size));
}

void MemorySnapshotFileWriter::AddEntryArray(EntryType type, const void* data, size_t elementSize, size_t count)
{
    AddEntry(type, data, elementSize * count);
}

bool MemorySnapshotFileWriter::StreamEntryData(BufferDeserializeState& source, size_t size, EntryType type)
{
    if (m_File == nullptr || type >= kEntryTypeCount)
        return false;
    const uint32_t blockIndex = OpenChapter(type);
    const uint64_t offset = m_Blocks[blockIndex]->GetTotalBytes();
    for (size_t done = 0; done < size;)
    {
        const size_t step = size - done < kStagingSize ? size - done : kStagingSize;
        if (source.ReadFromBufferArray(m_Staging, step) != BufferDeserializeState::kReadComplete)
            return false;
        AppendToBlock(blockIndex, m_Staging, step);
        done += step;
    }
    m_Chapters[type]->AddEntry(offset, static_cast<uint32_t>(size));
    return true;
}

bool MemorySnapshotFileWriter::Close()
{
    if (m_File == nullptr)
        return true;
    for (Block* block : m_Blocks)
        block->Flush(*m_Stream);

    dynamic_array<uint64_t> headerPositions(m_Label);
    for (const Block* block : m_Blocks)
    {
        headerPositions.push_back(StreamPosition());
        block->WriteHeader(*m_Stream);
    }
    const uint64_t blockSectionPosition = StreamPosition();
    m_Stream->WriteToBuffer(kBlockSectionVersion);
    m_Stream->WriteToBuffer(static_cast<uint32_t>(m_Blocks.size()));
    m_Stream->WriteToBufferArray(headerPositions.data(), headerPositions.size() * sizeof(uint64_t));
    m_Stream->FlushBuffer();

    uint64_t chapterPositions[kEntryTypeCount] = {};
    for (uint32_t type = 0; type < kEntryTypeCount; ++type)
    {
        if (m_Chapters[type] == nullptr)
            continue;
        chapterPositions[type] = StreamPosition();
        m_Chapters[type]->Write(*m_Stream);
    }
    m_Stream->FlushBuffer();

    const uint64_t directoryPosition = StreamPosition();
    m_Stream->WriteToBuffer(kDirectorySignature);
    m_Stream->WriteToBuffer(kChapterSectionVersion);
    m_Stream->WriteToBuffer(blockSectionPosition);
    m_Stream->WriteToBuffer(static_cast<uint32_t>(kEntryTypeCount));
    m_Stream->WriteToBufferArray(chapterPositions, sizeof(chapterPositions));
    m_Stream->FlushBuffer();

    m_Stream->WriteToBuffer(directoryPosition);
    m_Stream->WriteToBuffer(kTailSignature);
    m_Stream->FlushBuffer();

    const bool closed = m_File->Close();
    OXLEN_DELETE(m_File, m_Label);
    OXLEN_DELETE(m_Stream, m_Label);
    const bool written = !m_WriteFailed && closed;
    if (!written)
        ErrorStringMsg("Failed to write memory snapshot file %s.", m_Path.c_str());
    return written;
}
