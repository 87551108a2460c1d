#pragma once
// Shared by the network tests: loopback socket pairs on free ports and bounded waits. Everything
// binds to 127.0.0.1 and every wait has a deadline.
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Network/Sockets.h"

namespace nettest
{
// Polls until `done` holds; false when `seconds` passed first.
template <typename Condition>
bool WaitUntil(Condition done, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A listener on a free loopback port.
struct Listener
{
    ServerSocket socket{AF_INET, SOCK_STREAM, IPPROTO_TCP};
    uint16_t port = 0;

    Listener()
    {
        EXPECT_EQ(socket.StartListening("127.0.0.1", 0, false), ServerSocket::kListenOk);
        port = static_cast<uint16_t>(socket.GetPort());
    }

    // The next connection, waiting up to two seconds.
    int AcceptOne()
    {
        int descriptor = -1;
        WaitUntil([&] { return (descriptor = socket.Accept()) >= 0; }, 2.0);
        return descriptor;
    }
};

// Two connected descriptors over loopback: the connecting side and the accepted side.
struct ConnectedPair
{
    int client = -1;
    int server = -1;
};

inline ConnectedPair MakeConnectedPair()
{
    Listener listener;
    ConnectedPair pair;
    pair.client = Socket::Connect("127.0.0.1", listener.port, 2000, false, true);
    pair.server = listener.AcceptOne();
    EXPECT_GE(pair.client, 0);
    EXPECT_GE(pair.server, 0);
    return pair;
}

// A loopback port that nobody listens on (it was free a moment ago).
inline uint16_t ClosedPort()
{
    Listener listener;
    return listener.port;
}

// Shrinks the kernel's buffers so that a peer that never reads blocks the sender quickly.
inline void ShrinkBuffers(int descriptor)
{
    const int size = 4096;
    setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}
} // namespace nettest
