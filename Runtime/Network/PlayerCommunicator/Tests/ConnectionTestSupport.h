#pragma once
// Shared by the connection tests: a tool-side peer that writes and reads raw frames over loopback,
// a message layer to test, and handlers that record what reaches them.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/PlayerCommunicator/Connection.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketStream.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/Tests/SocketTestSupport.h"
#include "Runtime/Threads/CurrentThread.h"

namespace conntest
{
struct Frame
{
    uint32_t magic = 0;
    OxlenGUID id;
    std::vector<uint8_t> body;

    std::string Text(size_t offset = 0) const
    {
        return offset <= body.size() ? std::string(body.begin() + offset, body.end()) : std::string();
    }
};

// A header that announces `size` body bytes, without them.
inline std::vector<uint8_t> EncodeAnnouncement(const OxlenGUID& id, uint32_t size,
                                               uint32_t magic = GeneralConnection::kMessageMagic)
{
    const GeneralConnection::NetworkMessage header = {magic, id, size};
    uint8_t bytes[GeneralConnection::Connection::kHeaderSize];
    GeneralConnection::Connection::EncodeHeader(header, bytes);
    return std::vector<uint8_t>(bytes, bytes + sizeof(bytes));
}

inline std::vector<uint8_t> EncodeFrame(const OxlenGUID& id, const void* body, uint32_t size,
                                        uint32_t magic = GeneralConnection::kMessageMagic)
{
    std::vector<uint8_t> frame = EncodeAnnouncement(id, size, magic);
    frame.insert(frame.end(), static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + size);
    return frame;
}

// The tool's end of one connection: a blocking socket.
class ToolPeer
{
public:
    explicit ToolPeer(int descriptor) : m_Socket(descriptor, true) {}

    int Descriptor() const { return m_Socket.GetDescriptor(); }

    void SendBytes(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const long result = m_Socket.Send(bytes.data() + sent, bytes.size() - sent);
            ASSERT_GT(result, 0);
            sent += static_cast<size_t>(result);
        }
    }

    void SendFrame(const OxlenGUID& id, const std::string& body = std::string())
    {
        SendBytes(EncodeFrame(id, body.data(), static_cast<uint32_t>(body.size())));
    }

    // Exactly `count` bytes, or false once `timeoutMs` passed or the player closed.
    bool ReadBytes(void* buffer, size_t count, int timeoutMs = 10000)
    {
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        size_t received = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (received < count)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_Socket.WaitForAvailableRecvData(static_cast<int>(left.count())) != 0)
                return false;
            const long result = recv(m_Socket.GetDescriptor(), bytes + received, count - received, MSG_DONTWAIT);
            if (result == 0)
                return false;
            if (result > 0)
                received += static_cast<size_t>(result);
        }
        return true;
    }

    bool ReadFrame(Frame& frame, int timeoutMs = 10000)
    {
        uint8_t header[GeneralConnection::Connection::kHeaderSize];
        if (!ReadBytes(header, sizeof(header), timeoutMs))
            return false;
        const GeneralConnection::NetworkMessage decoded = GeneralConnection::Connection::DecodeHeader(header);
        frame.magic = decoded.magic;
        frame.id = decoded.id;
        frame.body.assign(decoded.size, 0);
        return decoded.size == 0 || ReadBytes(frame.body.data(), decoded.size, timeoutMs);
    }

    // Reads frames until one with the identifier arrives.
    bool ReadFrameWithId(const OxlenGUID& id, Frame& frame, int timeoutMs = 10000)
    {
        while (ReadFrame(frame, timeoutMs))
        {
            if (frame.id == id)
                return true;
        }
        return false;
    }

    // The player closed this end (all frames before the close are skipped).
    bool WaitClosed(int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        uint8_t buffer[256];
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (m_Socket.WaitForAvailableRecvData(10) != 0)
                continue;
            const long result = recv(m_Socket.GetDescriptor(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (result == 0 || (result < 0 && errno != EAGAIN))
                return true;
        }
        return false;
    }

private:
    Socket m_Socket;
};

// A message layer on its own, as the player connection uses it.
class TestConnection : public GeneralConnection
{
public:
    explicit TestConnection(const MemLabelId& label = kMemNetwork) : GeneralConnection(label) {}
    ~TestConnection() override { Terminate(); }

    bool IsServer() const override { return true; }
    void OnDisconnected(uint32_t connectionId, DisconnectReason reason) override
    {
        disconnections.push_back({connectionId, reason});
    }

    // A new connection whose tool end is returned.
    ToolPeer* Connect(uint32_t connectionId)
    {
        const nettest::ConnectedPair pair = nettest::MakeConnectedPair();
        RegisterConnection(connectionId, OXLEN_NEW(ConnectionSocketStream, GetMemLabel())(pair.server, GetMemLabel()));
        peers.emplace_back(new ToolPeer(pair.client));
        return peers.back().get();
    }

    // Polls until `done` holds; false after `seconds`.
    template <typename Condition>
    bool PollUntil(Condition done, double seconds = 10.0)
    {
        return nettest::WaitUntil(
            [&]
            {
                Poll();
                return done();
            },
            seconds);
    }

    std::vector<std::pair<uint32_t, DisconnectReason>> disconnections;
    std::vector<std::unique_ptr<ToolPeer>> peers;
};

// What the recording handler saw.
struct ReceivedMessage
{
    OxlenGUID id;
    std::string body;
    uint32_t size;
    uint32_t connectionId;
    uint64_t threadId;
};

inline std::vector<ReceivedMessage>& Received()
{
    static std::vector<ReceivedMessage> messages;
    return messages;
}

inline void RecordMessage(const GeneralConnection::MessageCallbackData& message)
{
    const char* bytes = static_cast<const char*>(message.data);
    Received().push_back({message.messageId, std::string(bytes, bytes + message.size), message.size,
                          message.connectionId, CurrentThread::GetID()});
}
} // namespace conntest
