#pragma once
// Shared by the profiler connection tests: a fake profiler tool on a loopback socket. A reader
// thread collects every message the player sends, so the test's main thread can run frames and
// polls while it waits; the data messages joined in order are the capture stream.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Runtime/Network/PlayerCommunicator/Tests/ConnectionTestSupport.h"
#include "Runtime/Testing/TestEnvironment.h"

namespace proftest
{
inline uint32_t ReadLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline std::string Word(uint32_t value)
{
    std::string bytes(4, '\0');
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

class FakeTool
{
public:
    // Takes over a connected descriptor.
    explicit FakeTool(int descriptor) : m_Peer(descriptor)
    {
        m_Reader = std::thread(
            [this]
            {
                conntest::Frame frame;
                // A long wait per message: only the player's close (or the destructor) ends it.
                while (m_Peer.ReadFrame(frame, 60000))
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Frames.push_back(frame);
                }
                m_Closed.store(true);
            });
    }

    ~FakeTool()
    {
        shutdown(m_Peer.Descriptor(), SHUT_RDWR);
        m_Reader.join();
    }

    void Send(const OxlenGUID& id, const std::string& body = std::string()) { m_Peer.SendFrame(id, body); }

    std::vector<conntest::Frame> Frames() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Frames;
    }

    std::vector<conntest::Frame> FramesWithId(const OxlenGUID& id) const
    {
        std::vector<conntest::Frame> out;
        for (const conntest::Frame& frame : Frames())
        {
            if (frame.id == id)
                out.push_back(frame);
        }
        return out;
    }

    // The bodies of the data messages so far, in order.
    std::string CaptureStream() const
    {
        std::string stream;
        for (const conntest::Frame& frame : FramesWithId(ProfilerConnection::kProfilerDataMessage))
            stream.append(frame.body.begin(), frame.body.end());
        return stream;
    }

    bool IsClosed() const { return m_Closed.load(); }

private:
    conntest::ToolPeer m_Peer;
    std::thread m_Reader;
    mutable std::mutex m_Mutex;
    std::vector<conntest::Frame> m_Frames;
    std::atomic<bool> m_Closed{false};
};
// The command that runs oxlen-player listening for a tool on 127.0.0.1:port, with the given extra
// options, its output going to `output`.
inline std::string ListeningPlayerCommand(const std::string& bundle, uint16_t port, const std::string& options,
                                          const std::string& output)
{
    return TestPlayerPath() + " --bundle " + bundle +
           " -player-connection-mode listen -player-connection-listen-address 127.0.0.1:" + std::to_string(port) +
           " -player-connection-multicast 0 -player-connection-wait-timeout 60 " + options + " > " + output + " 2>&1";
}

// Connects to the player starting on `port`, retrying while it starts; -1 when it never listens.
inline int ConnectToStartingPlayer(uint16_t port)
{
    int descriptor = -1;
    nettest::WaitUntil(
        [&]
        {
            descriptor = Socket::Connect("127.0.0.1", port, 1000, false, false);
            return descriptor >= 0;
        },
        60.0);
    return descriptor;
}

} // namespace proftest
