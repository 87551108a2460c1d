#include "Runtime/Network/PlayerCommunicator/Connection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"
#include "Runtime/Network/PlayerCommunicator/LittleEndian.h"

namespace
{
constexpr uint32_t kFirstBodyCapacity = 0x10000;
} // namespace

GeneralConnection::Connection::Connection(ConnectionSocketInterface* stream, const MemLabelId& label,
                                          ReceiveMemory& memory)
    : m_Stream(stream), m_Label(label), m_ReceiveMemory(memory)
{
}

GeneralConnection::Connection::~Connection()
{
    FreeBody();
    OXLEN_DELETE(m_Stream, m_Label);
}

void GeneralConnection::Connection::EncodeHeader(const NetworkMessage& header, uint8_t (&bytes)[kHeaderSize])
{
    network::WriteLE32(bytes, header.magic);
    for (int i = 0; i < 4; ++i)
        network::WriteLE32(bytes + 4 + 4 * i, header.id.data[i]);
    network::WriteLE32(bytes + 20, header.size);
}

GeneralConnection::NetworkMessage GeneralConnection::Connection::DecodeHeader(const uint8_t (&bytes)[kHeaderSize])
{
    NetworkMessage header;
    header.magic = network::ReadLE32(bytes);
    for (int i = 0; i < 4; ++i)
        header.id.data[i] = network::ReadLE32(bytes + 4 + 4 * i);
    header.size = network::ReadLE32(bytes + 20);
    return header;
}

GeneralConnection::ReceiveMessageResult GeneralConnection::Connection::ReceiveMessage()
{
    if (m_Failure != kReceiveMessageComplete)
        return m_Failure;

    if (m_HeaderReceived < kHeaderSize)
    {
        const long received = m_Stream->Recv(m_HeaderBytes + m_HeaderReceived, kHeaderSize - m_HeaderReceived);
        if (received > 0)
            m_HeaderReceived += static_cast<uint32_t>(received);
        if (m_HeaderReceived < kHeaderSize)
            return kReceiveMessageHeaderIncomplete;

        m_Header = DecodeHeader(m_HeaderBytes);
        if (m_Header.magic != kMessageMagic)
            return m_Failure = kReceiveMessageCorruptedHeader;
        if (m_Header.size > kMaxMessageSize)
            return m_Failure = kReceiveMessageTooBig;
        // Refused before the in-place check: whether a body is accepted must not depend on how
        // its bytes happened to arrive.
        if (m_Header.size > m_ReceiveMemory.connectionLimit)
            return m_Failure = kReceiveMessageOverConnectionLimit;

        m_BodyReceived = 0;
        if (m_Header.size == 0)
        {
            m_Body = nullptr;
            return kReceiveMessageComplete;
        }
        // A body that lies whole and contiguous in the receive ring is handed over in place.
        uint32_t available = 0;
        const void* inPlace = m_Stream->ReadPtr_RecvBuffer(available);
        if (available >= m_Header.size)
        {
            m_Body = static_cast<uint8_t*>(const_cast<void*>(inPlace));
            m_BodyReceived = m_Header.size;
            return kReceiveMessageComplete;
        }
    }
    return ReceiveBody();
}

bool GeneralConnection::Connection::IsReceivingBody() const
{
    return m_Failure == kReceiveMessageComplete && m_HeaderReceived == kHeaderSize && m_BodyReceived < m_Header.size;
}

GeneralConnection::ReceiveMessageResult GeneralConnection::Connection::ReceiveBody()
{
    while (m_BodyReceived < m_Header.size)
    {
        // The buffer grows only for bytes that are waiting, never for the announced size alone.
        if (m_BodyReceived == m_BodyCapacity)
        {
            if (m_Stream->IsRecvBufferEmpty())
                break;
            const ReceiveMessageResult grown = GrowBody();
            if (grown != kReceiveMessageComplete)
            {
                // Final: the bytes held go back to the other connections at once.
                FreeBody();
                return m_Failure = grown;
            }
        }
        const long received = m_Stream->Recv(m_Body + m_BodyReceived, m_BodyCapacity - m_BodyReceived);
        if (received <= 0)
            break;
        m_BodyReceived += static_cast<uint32_t>(received);
    }
    if (m_BodyReceived == m_Header.size)
        return kReceiveMessageComplete;
    // A stream that is no longer connected holds no more bytes: the peer closed mid-body.
    return m_Stream->IsConnected() ? kReceiveMessageBodyIncomplete : kReceiveMessageBodyError;
}

GeneralConnection::ReceiveMessageResult GeneralConnection::Connection::GrowBody()
{
    const uint32_t capacity =
        m_BodyCapacity == 0 ? std::min(m_Header.size, kFirstBodyCapacity) : std::min(m_Header.size, 2 * m_BodyCapacity);
    const size_t growth = capacity - m_BodyCapacity;
    if (m_ReceiveMemory.used + growth > m_ReceiveMemory.totalLimit)
        return kReceiveMessageOverTotalLimit;
    // The size comes from the peer: a failed allocation must not end the process.
    uint8_t* body = static_cast<uint8_t*>(OXLEN_MALLOC_NULL(m_Label, capacity));
    if (body == nullptr)
        return kReceiveMessageOutOfMemory;
    if (m_BodyReceived != 0)
        memcpy(body, m_Body, m_BodyReceived);
    FreeBody();
    m_Body = body;
    m_BodyCapacity = capacity;
    m_OwnsBody = true;
    m_ReceiveMemory.used += capacity;
    return kReceiveMessageComplete;
}

void GeneralConnection::Connection::FreeBody()
{
    if (m_OwnsBody)
        OXLEN_FREE(m_Label, m_Body);
    m_ReceiveMemory.used -= m_BodyCapacity;
    m_Body = nullptr;
    m_BodyCapacity = 0;
    m_OwnsBody = false;
}

void GeneralConnection::Connection::ReleaseReceivedMessage()
{
    if (!m_OwnsBody && m_Body != nullptr)
        m_Stream->ReadPtrUpdate_RecvBuffer(m_Body, m_Header.size);
    FreeBody();
    m_HeaderReceived = 0;
    m_BodyReceived = 0;
}

bool GeneralConnection::Connection::SendMessage(const NetworkMessage& header, const void* data, SendMode mode)
{
    bool headerSent = false;
    bool bodySent = false;
    int error = 0;
    {
        Mutex::AutoLock lock(m_SendMutex);
        if (mode == kSendModeNonBlocking && !m_Stream->CanSendNonblocking(kHeaderSize + header.size))
            return false;
        uint8_t bytes[kHeaderSize];
        EncodeHeader(header, bytes);
        headerSent = m_Stream->SendAll(bytes, kHeaderSize, 0);
        bodySent = headerSent && (header.size == 0 || m_Stream->SendAll(data, header.size, 0));
        if (!bodySent)
            error = m_Stream->GetError();
    }
    if (bodySent)
        return true;
    // Reported outside the send mutex: the line may be forwarded to the tool, which sends again.
    const char* part = headerSent ? "data" : "header";
    if (error != 0)
        DebugLog(kLogLevelBasic, "Sending message %s failed (err:%d).", part, error);
    else
        DebugLog(kLogLevelBasic,
                 "Sending message %s failed. The connection was terminated before the message could be delivered.",
                 part);
    return false;
}

bool GeneralConnection::Connection::HasBytesToSend() const
{
    // A stream that is shut down never sends its remaining bytes: waiting for them would not end.
    return m_Stream->IsConnected() && !m_Stream->IsArtificiallyConnected() && !m_Stream->IsSendBufferEmpty();
}
