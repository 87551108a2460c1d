#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Socket.h"
#include "External/platkit/Tests/SocketTestSupport.h"

using namespace OxlenClassic;

namespace
{
constexpr auto kIPv4 = Platkit_NetworkAddress_Family::IPv4;
constexpr auto kIPv6 = Platkit_NetworkAddress_Family::IPv6;
constexpr auto kReuse = Platkit_NetworkAddress_AddressReuse::Allow;

// A connected TCP pair over loopback: the accepted server side and the client.
struct TcpPair
{
    TcpPair()
    {
        Platkit_NetworkAddress address;
        listener = BoundLoopbackSocket(Platkit_Socket_Protocol::TCP, &address);
        Platkit_ErrorState errorState = {};
        Platkit_Socket_TCP_Listen(listener, &errorState);
        client = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
        Platkit_Socket_TCP_Connect(client, &address, kNoReuse, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

        Platkit_ErrorState entryError;
        EXPECT_EQ(WaitForEvents(client, Platkit_Socket_PollEvents_Connected, &entryError),
                  Platkit_Socket_PollEvents_Connected);
        EXPECT_EQ(WaitForEvents(listener, Platkit_Socket_PollEvents_Readable, &entryError),
                  Platkit_Socket_PollEvents_Readable);
        server = Platkit_Socket_TCP_Accept(listener, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
        EXPECT_NE(server, Platkit_Socket_Handle_Invalid);
    }

    ~TcpPair()
    {
        Platkit_Socket_Close(client);
        Platkit_Socket_Close(server);
        Platkit_Socket_Close(listener);
    }

    Platkit_Socket_Handle listener = Platkit_Socket_Handle_Invalid;
    Platkit_Socket_Handle client = Platkit_Socket_Handle_Invalid;
    Platkit_Socket_Handle server = Platkit_Socket_Handle_Invalid;
};

int IntOption(Platkit_Socket_Handle socket, int level, int option)
{
    int value = -1;
    socklen_t length = sizeof(value);
    EXPECT_EQ(getsockopt(static_cast<int>(socket), level, option, &value, &length), 0);
    return value;
}

TEST(Socket, CreateChecksFamilyAndProtocol)
{
    const struct
    {
        Platkit_NetworkAddress_Family family;
        int protocol;
    } cases[] = {{Platkit_NetworkAddress_Family::Invalid, 1},
                 {static_cast<Platkit_NetworkAddress_Family>(3), 2},
                 {kIPv4, 0},
                 {kIPv6, 3}};
    for (const auto& c : cases)
    {
        Platkit_ErrorState errorState = {};
        EXPECT_EQ(Platkit_Socket_Create(c.family, static_cast<Platkit_Socket_Protocol>(c.protocol), &errorState),
                  Platkit_Socket_Handle_Invalid);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    }
}

TEST(Socket, CreatesNonBlockingSocketsAndIPv6OnlyForIPv6)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle udp6 = Platkit_Socket_Create(kIPv6, Platkit_Socket_Protocol::UDP, &errorState);
    const Platkit_Socket_Handle tcp4 = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(IntOption(udp6, IPPROTO_IPV6, IPV6_V6ONLY), 1);
    EXPECT_EQ(IntOption(udp6, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
    EXPECT_EQ(IntOption(tcp4, SOL_SOCKET, SO_TYPE), SOCK_STREAM);

    // Non-blocking: a read with nothing waiting returns at once.
    char byte;
    EXPECT_EQ(recv(static_cast<int>(udp6), &byte, 1, 0), -1);
    EXPECT_EQ(errno, EAGAIN);
    Platkit_Socket_Close(udp6);
    Platkit_Socket_Close(tcp4);
}

TEST(Socket, InvalidHandlesAndNullPointersAreInvalidArgument)
{
    const Platkit_NetworkAddress address = LoopbackAddress(1);
    char data[4] = {};
    for (const Platkit_Socket_Handle handle : {Platkit_Socket_Handle{-1}, Platkit_Socket_Handle{1} << 40})
    {
        const auto expectInvalid = [](const Platkit_ErrorState& errorState)
        { EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument); };
        Platkit_ErrorState errorState = {};
        Platkit_Socket_Bind(handle, &address, kNoReuse, &errorState);
        expectInvalid(errorState);
        errorState = {};
        Platkit_Socket_TCP_Connect(handle, &address, kNoReuse, &errorState);
        expectInvalid(errorState);
        errorState = {};
        Platkit_Socket_TCP_Listen(handle, &errorState);
        expectInvalid(errorState);
        errorState = {};
        EXPECT_EQ(Platkit_Socket_TCP_Accept(handle, &errorState), Platkit_Socket_Handle_Invalid);
        expectInvalid(errorState);
        errorState = {};
        EXPECT_EQ(Platkit_Socket_TCP_Send(handle, data, sizeof(data), &errorState), 0u);
        expectInvalid(errorState);
        errorState = {};
        EXPECT_EQ(Platkit_Socket_TCP_Recv(handle, data, sizeof(data), &errorState), 0u);
        expectInvalid(errorState);
        errorState = {};
        Platkit_NetworkAddress local;
        Platkit_Socket_GetAddress(handle, &local, &errorState);
        expectInvalid(errorState);
        Platkit_Socket_Close(handle);
    }

    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle udp = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    Platkit_Socket_Bind(udp, nullptr, kNoReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    const Platkit_NetworkAddress unset = {};
    Platkit_Socket_Bind(udp, &unset, kNoReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_Socket_UDP_Send(udp, nullptr, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_Socket_TCP_Send(udp, nullptr, 4, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    Platkit_Socket_Close(udp);
}

TEST(Socket, GetAddressOfUnboundSocketIsInvalidArgument)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle socket = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    Platkit_NetworkAddress address;
    Platkit_Socket_GetAddress(socket, &address, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    Platkit_Socket_Close(socket);
}

TEST(Socket, BoundAddressHasTheChosenPort)
{
    Platkit_NetworkAddress address;
    const Platkit_Socket_Handle socket = BoundLoopbackSocket(Platkit_Socket_Protocol::UDP, &address);
    EXPECT_NE(PortOf(address), 0);
    EXPECT_EQ(address.family, kIPv4);
    const uint8_t loopback[4] = {127, 0, 0, 1};
    EXPECT_EQ(memcmp(address.data, loopback, sizeof(loopback)), 0);
    Platkit_Socket_Close(socket);
}

TEST(Socket, ReuseSharesUdpPortsButNeverListeningTcpPorts)
{
    Platkit_ErrorState errorState = {};
    const Platkit_NetworkAddress any = LoopbackAddress();
    const Platkit_Socket_Handle first = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    Platkit_Socket_Bind(first, &any, kReuse, &errorState);
    Platkit_NetworkAddress udpAddress;
    Platkit_Socket_GetAddress(first, &udpAddress, &errorState);
    const Platkit_Socket_Handle second = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    Platkit_Socket_Bind(second, &udpAddress, kReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    const Platkit_Socket_Handle third = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    Platkit_Socket_Bind(third, &udpAddress, kNoReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::AddressInUse);
    EXPECT_EQ(errorState.nativeErrorCode, EADDRINUSE);

    errorState = {};
    const Platkit_Socket_Handle listener = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
    Platkit_Socket_Bind(listener, &any, kReuse, &errorState);
    Platkit_NetworkAddress tcpAddress;
    Platkit_Socket_GetAddress(listener, &tcpAddress, &errorState);
    Platkit_Socket_TCP_Listen(listener, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(IntOption(listener, SOL_SOCKET, SO_REUSEPORT), 0);
    const Platkit_Socket_Handle intruder = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
    Platkit_Socket_Bind(intruder, &tcpAddress, kReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::AddressInUse);

    for (const Platkit_Socket_Handle socket : {first, second, third, listener, intruder})
        Platkit_Socket_Close(socket);
}

TEST(Socket, TcpConnectsSendsAndReceivesOverLoopback)
{
    TcpPair pair;
    Platkit_ErrorState errorState = {};
    const char message[] = "hello, platkit";
    EXPECT_EQ(Platkit_Socket_TCP_Send(pair.client, message, sizeof(message), &errorState), sizeof(message));

    Platkit_ErrorState entryError;
    ASSERT_EQ(WaitForEvents(pair.server, Platkit_Socket_PollEvents_Readable, &entryError),
              Platkit_Socket_PollEvents_Readable);
    char received[64] = {};
    EXPECT_EQ(Platkit_Socket_TCP_Recv(pair.server, received, sizeof(received), &errorState), sizeof(message));
    EXPECT_STREQ(received, message);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    // Nothing more waits: no error, no bytes, no blocking.
    EXPECT_EQ(Platkit_Socket_TCP_Recv(pair.server, received, sizeof(received), &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    // With no new connection waiting, accepting returns -1 without error.
    EXPECT_EQ(Platkit_Socket_TCP_Accept(pair.listener, &errorState), Platkit_Socket_Handle_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST(Socket, TcpRecvFromClosedPeerIsDisconnected)
{
    TcpPair pair;
    Platkit_Socket_Close(pair.client);
    pair.client = Platkit_Socket_Handle_Invalid;

    Platkit_ErrorState entryError;
    WaitForEvents(pair.server, Platkit_Socket_PollEvents_Readable, &entryError);
    Platkit_ErrorState errorState = {};
    char buffer[8];
    EXPECT_EQ(Platkit_Socket_TCP_Recv(pair.server, buffer, sizeof(buffer), &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Disconnected);
}

TEST(Socket, TcpSendToClosedPeerIsDisconnectedWithoutSignal)
{
    TcpPair pair;
    Platkit_Socket_Close(pair.server);
    pair.server = Platkit_Socket_Handle_Invalid;

    // The first send may still be accepted; the peer's reset then fails a later one. A
    // SIGPIPE would end the test program here.
    Platkit_ErrorState errorState = {};
    const char data[256] = {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (errorState.code == Platkit_ErrorCode::Success && std::chrono::steady_clock::now() < deadline)
    {
        Platkit_Socket_TCP_Send(pair.client, data, sizeof(data), &errorState);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Disconnected);
    EXPECT_TRUE(errorState.nativeErrorCode == EPIPE || errorState.nativeErrorCode == ECONNRESET);
}

TEST(Socket, ConnectToPortWithoutListenerReportsAddressUnreachableOnEntry)
{
    // Bound but not listening, so that no other program can take the port meanwhile.
    Platkit_NetworkAddress address;
    const Platkit_Socket_Handle closed = BoundLoopbackSocket(Platkit_Socket_Protocol::TCP, &address);
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle client = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
    Platkit_Socket_TCP_Connect(client, &address, kNoReuse, &errorState);

    Platkit_ErrorState entryError = {};
    if (errorState.code == Platkit_ErrorCode::Success)
        EXPECT_EQ(WaitForEvents(client, Platkit_Socket_PollEvents_Connected, &entryError), 0u);
    else
        entryError = errorState; // Loopback may refuse at once.
    EXPECT_EQ(entryError.code, Platkit_ErrorCode::AddressUnreachable);
    EXPECT_EQ(entryError.nativeErrorCode, ECONNREFUSED);
    Platkit_Socket_Close(client);
    Platkit_Socket_Close(closed);
}

TEST(Socket, ConnectOnDatagramSocketIsInvalidArgument)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle udp = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState);
    const Platkit_NetworkAddress address = LoopbackAddress(9);
    Platkit_Socket_TCP_Connect(udp, &address, kNoReuse, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    Platkit_Socket_Close(udp);
}

TEST(Socket, PollRefusesConnectedMixedWithReadableBeforeWaiting)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle socket = Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::TCP, &errorState);
    Platkit_ErrorState entryError = {};
    Platkit_Socket_PollFd entry = {socket, Platkit_Socket_PollEvents_Readable | Platkit_Socket_PollEvents_Connected, 77,
                                   &entryError};
    const auto start = std::chrono::steady_clock::now();
    Platkit_Socket_Poll(&entry, 1, 10000, &errorState);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    EXPECT_EQ(entry.resultEvents, 77u);

    errorState = {};
    Platkit_Socket_PollFd invalid = {-1, Platkit_Socket_PollEvents_Readable, 0, &entryError};
    Platkit_Socket_Poll(&invalid, 1, 0, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    Platkit_Socket_PollFd withoutState = {socket, Platkit_Socket_PollEvents_Readable, 0, nullptr};
    Platkit_Socket_Poll(&withoutState, 1, 0, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    Platkit_Socket_Poll(nullptr, 0, 1, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    Platkit_Socket_Close(socket);
}

TEST(Socket, PollReportsOnlyTheRequestedEventsForManySockets)
{
    // More entries than the inline poll list holds.
    constexpr int kCount = 40;
    Platkit_Socket_Handle sockets[kCount];
    Platkit_ErrorState entryErrors[kCount] = {};
    Platkit_Socket_PollFd entries[kCount];
    Platkit_NetworkAddress addresses[kCount];
    for (int i = 0; i < kCount; ++i)
    {
        sockets[i] = BoundLoopbackSocket(Platkit_Socket_Protocol::UDP, &addresses[i]);
        const uint32_t events = i % 2 == 0 ? Platkit_Socket_PollEvents_Readable : Platkit_Socket_PollEvents_Writable;
        entries[i] = Platkit_Socket_PollFd{sockets[i], events, 0, &entryErrors[i]};
    }
    Platkit_ErrorState errorState = {};
    char byte = 1;
    Platkit_Socket_Message message = {&addresses[kCount - 2], &byte, 1};
    EXPECT_EQ(Platkit_Socket_UDP_Send(sockets[0], &message, 1, &errorState), 1u);
    Platkit_ErrorState entryError;
    ASSERT_EQ(WaitForEvents(sockets[kCount - 2], Platkit_Socket_PollEvents_Readable, &entryError),
              Platkit_Socket_PollEvents_Readable);

    Platkit_Socket_Poll(entries, kCount, 2000, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    for (int i = 0; i < kCount; ++i)
    {
        const uint32_t expected = i % 2 == 1        ? Platkit_Socket_PollEvents_Writable
                                  : i == kCount - 2 ? Platkit_Socket_PollEvents_Readable
                                                    : 0u;
        EXPECT_EQ(entries[i].resultEvents, expected) << "entry " << i;
        EXPECT_EQ(entryErrors[i].code, Platkit_ErrorCode::Success);
        Platkit_Socket_Close(sockets[i]);
    }
}

TEST(Socket, UdpSendsAndReceivesDatagramsWithSender)
{
    Platkit_NetworkAddress senderAddress;
    Platkit_NetworkAddress receiverAddress;
    const Platkit_Socket_Handle sender = BoundLoopbackSocket(Platkit_Socket_Protocol::UDP, &senderAddress);
    const Platkit_Socket_Handle receiver = BoundLoopbackSocket(Platkit_Socket_Protocol::UDP, &receiverAddress);

    char first[] = "first";
    char second[] = "second datagram";
    Platkit_Socket_Message outgoing[] = {{&receiverAddress, first, sizeof(first)},
                                         {&receiverAddress, second, sizeof(second)}};
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_Socket_UDP_Send(sender, outgoing, 2, &errorState), 2u);

    Platkit_ErrorState entryError;
    ASSERT_EQ(WaitForEvents(receiver, Platkit_Socket_PollEvents_Readable, &entryError),
              Platkit_Socket_PollEvents_Readable);
    // Let the second datagram arrive too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    char buffers[3][32];
    memset(buffers, 'x', sizeof(buffers));
    Platkit_NetworkAddress from[2] = {};
    Platkit_Socket_Message incoming[] = {
        {&from[0], buffers[0], 32}, {&from[1], buffers[1], 8}, {nullptr, buffers[2], 32}};
    EXPECT_EQ(Platkit_Socket_UDP_Recv(receiver, incoming, 3, &errorState), 2u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(incoming[0].dataLen, sizeof(first));
    EXPECT_STREQ(buffers[0], first);
    EXPECT_EQ(memcmp(&from[0], &senderAddress, sizeof(senderAddress)), 0);
    // A datagram longer than its buffer is cut to it, never written past it.
    EXPECT_EQ(incoming[1].dataLen, 8u);
    EXPECT_EQ(memcmp(buffers[1], second, 8), 0);
    EXPECT_EQ(buffers[1][8], 'x');
    EXPECT_EQ(incoming[2].dataLen, 32u);

    Platkit_Socket_Close(sender);
    Platkit_Socket_Close(receiver);
}

TEST(Socket, UdpMessageWithoutAddressStopsTheSend)
{
    Platkit_NetworkAddress receiverAddress;
    const Platkit_Socket_Handle socket = BoundLoopbackSocket(Platkit_Socket_Protocol::UDP, &receiverAddress);
    char data[] = "x";
    Platkit_Socket_Message messages[] = {{&receiverAddress, data, 1}, {nullptr, data, 1}, {&receiverAddress, data, 1}};
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_Socket_UDP_Send(socket, messages, 3, &errorState), 1u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    Platkit_Socket_Close(socket);
}

TEST(Socket, HeldErrorMakesSocketCallsDoNothing)
{
    Platkit_ErrorState errorState = {};
    errorState.code = Platkit_ErrorCode::IOError;
    const Platkit_ErrorState before = errorState;
    EXPECT_EQ(Platkit_Socket_Create(kIPv4, Platkit_Socket_Protocol::UDP, &errorState), Platkit_Socket_Handle_Invalid);
    Platkit_Socket_Poll(nullptr, 5, 0, &errorState);
    Platkit_Socket_TCP_Listen(-1, &errorState);
    EXPECT_EQ(memcmp(&errorState, &before, sizeof(errorState)), 0);
}
} // namespace
