#pragma once
// One live connection of the message layer: its stream, the message being received and the mutex
// that keeps each sent message whole. Created and destroyed by GeneralConnection only.
//
// A body that is not whole in the stream's receive ring when its header arrives is copied out as
// its bytes arrive, into a buffer that doubles from 64 KB up to the announced size; every growth is
// counted in the receive memory that all connections of the layer share.
//
// Receiving happens on the main thread (from the poll); sending on any thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

class GeneralConnection::Connection
{
public:
    static constexpr uint32_t kHeaderSize = 24;

    // Takes the stream over; `memory` outlives the connection.
    Connection(ConnectionSocketInterface* stream, const MemLabelId& label, ReceiveMemory& memory);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Advances the message being received. A complete message stays available (GetHeader,
    // GetBody) until ReleaseReceivedMessage. A corrupted header, an oversized body, a body over a
    // receive limit or one that cannot be allocated is final: later calls give the same result.
    ReceiveMessageResult ReceiveMessage();
    // A header arrived and its body is not complete yet.
    bool IsReceivingBody() const;
    const NetworkMessage& GetHeader() const { return m_Header; }
    const void* GetBody() const { return m_Body; }
    // Frees or consumes the body and starts over with the next header.
    void ReleaseReceivedMessage();

    // Writes the header and the body whole, under the send mutex.
    bool SendMessage(const NetworkMessage& header, const void* data, SendMode mode);
    // The stream is connected (not only by the bytes it still holds) and has bytes to send.
    bool HasBytesToSend() const;

    ConnectionSocketInterface& GetStream() { return *m_Stream; }
    bool IsMarkedForRemoval() const { return m_MarkedForRemoval; }
    void MarkForRemoval() { m_MarkedForRemoval = true; }

    static void EncodeHeader(const NetworkMessage& header, uint8_t (&bytes)[kHeaderSize]);
    static NetworkMessage DecodeHeader(const uint8_t (&bytes)[kHeaderSize]);

private:
    ReceiveMessageResult ReceiveBody();
    // The next doubling step of the body buffer, within both receive limits.
    ReceiveMessageResult GrowBody();
    void FreeBody();

    Mutex m_SendMutex;
    uint8_t m_HeaderBytes[kHeaderSize];
    uint32_t m_HeaderReceived = 0;
    NetworkMessage m_Header = {};
    uint8_t* m_Body = nullptr;
    uint32_t m_BodyReceived = 0;
    uint32_t m_BodyCapacity = 0;
    bool m_OwnsBody = false;
    bool m_MarkedForRemoval = false;
    ReceiveMessageResult m_Failure = kReceiveMessageComplete;
    ConnectionSocketInterface* m_Stream;
    MemLabelId m_Label;
    ReceiveMemory& m_ReceiveMemory;
};

static_assert(sizeof(GeneralConnection::NetworkMessage) == GeneralConnection::Connection::kHeaderSize);
static_assert(offsetof(GeneralConnection::NetworkMessage, id) == 4);
static_assert(offsetof(GeneralConnection::NetworkMessage, size) == 20);
