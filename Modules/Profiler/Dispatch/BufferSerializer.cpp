#include "Modules/Profiler/Dispatch/BufferSerializer.h"

#include <algorithm>

#include "Modules/Profiler/Dispatch/DispatchBuffer.h"

namespace profiling
{
namespace
{
constexpr size_t kFramingSize = sizeof(proto::BlockHeader) + sizeof(proto::BlockFooter);
} // namespace

BufferSerializer::BufferSerializer(uint64_t threadId) : m_ThreadId(threadId) {}

BufferSerializer::LockScope::LockScope(BufferSerializer& serializer, Attempt attempt)
{
    if (!serializer.IsLocked())
        return;
    ReadWriteSpinLock& spinLock = serializer.m_SpinLock;
    if (attempt == kWait)
        spinLock.WriteLock();
    else if (!spinLock.TryWriteLock())
    {
        m_Entered = false;
        return;
    }
    m_Held = &spinLock;
}

BufferSerializer::LockScope::~LockScope()
{
    if (m_Held != nullptr)
        m_Held->WriteUnlock();
}

bool BufferSerializer::AcquireNewBuffer(size_t needed)
{
    // Only the owning thread starts blocks; others only hand them on.
    m_SwitchingBuffer.store(true, std::memory_order_relaxed);
    if (m_CurrentBuffer != nullptr)
        ReleaseBuffer();
    DispatchBuffer* buffer = AcquireBuffer(needed + kFramingSize);
    m_SwitchingBuffer.store(false, std::memory_order_relaxed);
    if (buffer == nullptr)
        return false;
    m_CurrentBuffer = buffer;
    uint8_t* start = buffer->bufferData;
    m_WriteLimit = start + buffer->GetCapacity() - sizeof(proto::BlockFooter);
    const proto::BlockHeader header = {proto::BlockHeader::kSignature, m_BlockIndex, m_ThreadId, 0};
    memcpy(start, &header, sizeof(header));
    m_BlockPayloadStart = start + sizeof(header);
    m_WriteCursor = m_BlockPayloadStart;
    return true;
}

void BufferSerializer::ReleaseBuffer()
{
    DispatchBuffer* buffer = m_CurrentBuffer;
    if (buffer == nullptr || m_WriteCursor < m_BlockPayloadStart || m_WriteCursor > m_WriteLimit)
        return;
    const uint32_t payload = uint32_t(m_WriteCursor - m_BlockPayloadStart);
    if (payload != 0)
    {
        proto::BlockHeader* header = reinterpret_cast<proto::BlockHeader*>(buffer->bufferData);
        memcpy(&header->length, &payload, sizeof(payload));
        ++m_BlockIndex;
        const proto::BlockFooter footer = {m_BlockIndex, proto::BlockFooter::kSignature};
        memcpy(m_WriteCursor, &footer, sizeof(footer));
        buffer->usedSize = uint32_t(kFramingSize) + payload;
    }
    else
    {
        buffer->usedSize = 0;
    }
    DetachBuffer();
    ReleaseBuffer(buffer);
}

DispatchBuffer* BufferSerializer::DetachBuffer()
{
    DispatchBuffer* buffer = m_CurrentBuffer;
    m_CurrentBuffer = nullptr;
    m_WriteCursor = nullptr;
    m_WriteLimit = nullptr;
    m_BlockPayloadStart = nullptr;
    return buffer;
}

void BufferSerializer::Flush()
{
    LockScope lock(*this);
    if (GetPayloadSize() != 0)
        ReleaseBuffer();
}

bool BufferSerializer::TryFlush(bool discard)
{
    LockScope lock(*this, LockScope::kTryOnce);
    if (!lock.Entered())
        return false;
    if (GetPayloadSize() != 0)
    {
        if (discard)
            m_WriteCursor = m_BlockPayloadStart;
        else
            ReleaseBuffer();
    }
    return true;
}

bool BufferSerializer::WriteSplitBytes(const uint8_t* data, size_t size)
{
    while (size != 0)
    {
        // A piece needs at least 4 bytes of room, else the block is closed and the rest goes on.
        if (m_WriteCursor == nullptr || Room() < 4)
        {
            if (!AcquireNewBuffer(4))
                return false;
        }
        const size_t piece = std::min(size, Room());
        WriteBytes(data, piece);
        data += piece;
        size -= piece;
    }
    return true;
}
} // namespace profiling
