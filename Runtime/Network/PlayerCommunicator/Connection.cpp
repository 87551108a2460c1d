#include "Runtime/Network/PlayerCommunicator/Connection.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"
#include "Runtime/Network/PlayerCommunicator/LittleEndian.h"

GeneralConnection::Connection::Connection(ConnectionSocketInterface* stream, const MemLabelId& label)
    : m_Stream(stream), m_Label(label)
{
}

GeneralConnection::Connection::~Connection()
{
    if (m_OwnsBody)
        OXLEN_FREE(m_Label, m_Body);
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
        // The size comes from the peer: a failed allocation must not end the process.
        m_Body = static_cast<uint8_t*>(OXLEN_MALLOC_NULL(m_Label, m_Header.size));
        if (m_Body == nullptr)
            return m_Failure = kReceiveMessageOutOfMemory;
        m_OwnsBody = true;
    }

    const long received = m_Stream->Recv(m_Body + m_BodyReceived, m_Header.size - m_BodyReceived);
    if (received > 0)
        m_BodyReceived += static_cast<uint32_t>(received);
    if (m_BodyReceived == m_Header.size)
        return kReceiveMessageComplete;
    if (received <= 0 && !m_Stream->IsConnected())
        return kReceiveMessageBodyError;
    return kReceiveMessageBodyIncomplete;
}

void GeneralConnection::Connection::ReleaseReceivedMessage()
{
    if (m_OwnsBody)
        OXLEN_FREE(m_Label, m_Body);
    else if (m_Body != nullptr)
        m_Stream->ReadPtrUpdate_RecvBuffer(m_Body, m_Header.size);
    m_Body = nullptr;
    m_OwnsBody = false;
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
