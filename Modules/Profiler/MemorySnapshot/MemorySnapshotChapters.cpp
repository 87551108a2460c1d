#include "Modules/Profiler/MemorySnapshot/MemorySnapshotChapters.h"

#include <cstring>

#include "Modules/Profiler/Public/BufferSerializeHelper.h"

namespace memoryprofiling
{
Block::Block(const MemLabelId& label) : m_ChunkPositions(label) {}

void Block::Append(const void* data, size_t size, BufferSerializeState& stream)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_TotalBytes += size;
    while (size != 0)
    {
        const size_t room = kBlockChunkSize - m_BufferFill;
        const size_t step = size < room ? size : room;
        memcpy(m_Buffer + m_BufferFill, bytes, step);
        m_BufferFill += static_cast<uint32_t>(step);
        bytes += step;
        size -= step;
        if (m_BufferFill == kBlockChunkSize)
            Flush(stream);
    }
}

void Block::Flush(BufferSerializeState& stream)
{
    if (m_BufferFill == 0)
        return;
    m_ChunkPositions.push_back(stream.GetTotalBytesWritten());
    stream.WriteToBufferArray(m_Buffer, m_BufferFill);
    m_BufferFill = 0;
}

void Block::WriteHeader(BufferSerializeState& stream) const
{
    stream.WriteToBuffer(uint64_t(kBlockChunkSize));
    stream.WriteToBuffer(m_TotalBytes);
    stream.WriteToBufferArray(m_ChunkPositions.data(), m_ChunkPositions.size() * sizeof(uint64_t));
}

void SingleValueChapter::AddEntry(uint64_t offset, uint32_t size)
{
    m_Offset = offset;
    m_EntrySize = size;
}

void SingleValueChapter::Write(BufferSerializeState& stream) const
{
    stream.WriteToBuffer(uint16_t(kChapterFormatSingleValue));
    stream.WriteToBuffer(m_BlockIndex);
    stream.WriteToBuffer(m_EntrySize);
    stream.WriteToBuffer(m_Offset);
}

void ConstantSizeArrayChapter::AddEntry(uint64_t, uint32_t size)
{
    if (m_EntryCount == 0)
        m_EntrySize = size;
    ++m_EntryCount;
}

void ConstantSizeArrayChapter::Write(BufferSerializeState& stream) const
{
    stream.WriteToBuffer(uint16_t(kChapterFormatConstantSizeArray));
    stream.WriteToBuffer(m_BlockIndex);
    stream.WriteToBuffer(m_EntrySize);
    stream.WriteToBuffer(m_EntryCount);
}

DynamicSizeArrayChapter::DynamicSizeArrayChapter(uint32_t blockIndex, const MemLabelId& label)
    : Chapter(blockIndex), m_Offsets(label)
{
}

void DynamicSizeArrayChapter::AddEntry(uint64_t offset, uint32_t size)
{
    m_Offsets.push_back(offset);
    m_TotalSize = offset + size;
}

void DynamicSizeArrayChapter::Write(BufferSerializeState& stream) const
{
    stream.WriteToBuffer(uint16_t(kChapterFormatDynamicSizeArray));
    stream.WriteToBuffer(m_BlockIndex);
    stream.WriteToBuffer(static_cast<uint32_t>(m_Offsets.size()));
    stream.WriteToBufferArray(m_Offsets.data(), m_Offsets.size() * sizeof(uint64_t));
    stream.WriteToBuffer(m_TotalSize);
}
} // namespace memoryprofiling
