#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Network/Sockets.h"
#include "Runtime/Network/Tests/SocketTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

using nettest::ClosedPort;
using nettest::Listener;

TEST(Socket, CheckErrorFormsTheErrorTextAndHonoursTheExpectedError)
{
    int error = -1;
    core::string text;
    EXPECT_FALSE(Socket::CheckError(0, "send", 0, &error, &text));
    EXPECT_EQ(error, 0);

    errno = ECONNREFUSED;
    EXPECT_TRUE(Socket::CheckError(-1, "connect failed", 0, &error, &text));
    EXPECT_EQ(error, ECONNREFUSED);
    EXPECT_EQ(std::string(text.c_str()), "Socket: connect failed, error: " + std::string(strerror(ECONNREFUSED)) + "(" +
                                             std::to_string(ECONNREFUSED) + ")");

    errno = EINPROGRESS;
    EXPECT_FALSE(Socket::CheckError(-1, "connect failed", EINPROGRESS, &error));
    EXPECT_EQ(error, EINPROGRESS);
}

TEST(Socket, ConnectToAListenerSucceedsWithANonBlockingDescriptor)
{
    Listener listener;
    core::string errorText;
    const int descriptor = Socket::Connect("127.0.0.1", listener.port, 2000, false, errorText);
    ASSERT_GE(descriptor, 0) << errorText.c_str();
    EXPECT_TRUE(errorText.empty());
    Socket socket(descriptor, false);
    const int accepted = listener.AcceptOne();
    EXPECT_GE(accepted, 0);
    Socket::Close(accepted);
}

TEST(Socket, ConnectToAClosedPortReportsTheRefusal)
{
    const uint16_t port = ClosedPort();
    core::string errorText;
    EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, false, errorText), -1);
    EXPECT_NE(std::string(errorText.c_str()).find("Socket: connect failed, error: "), std::string::npos)
        << errorText.c_str();

    LogCapture log;
    log.Expect(LogType_Error, "Socket: connect failed");
    EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, false, true), -1);
}

TEST(Socket, WaitForAvailableRecvDataTimesOutThenSeesData)
{
    nettest::ConnectedPair pair = nettest::MakeConnectedPair();
    Socket client(pair.client, false);
    Socket server(pair.server, false);
    EXPECT_EQ(server.WaitForAvailableRecvData(10), Socket::kWaitTimedOut);
    EXPECT_EQ(client.WaitForAvailableSendBuffer(10), Socket::kWaitReady);
    const char byte = 'x';
    ASSERT_EQ(client.Send(&byte, 1), 1);
    EXPECT_EQ(server.WaitForAvailableRecvData(2000), Socket::kWaitReady);
}

TEST(Socket, SetBlockingTogglesTheMode)
{
    Socket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_TRUE(socket.SetBlocking(false));
    EXPECT_FALSE(socket.IsBlocking());
    EXPECT_TRUE(socket.SetBlocking(true));
    EXPECT_TRUE(socket.IsBlocking());

    Socket invalid(-1, true);
    LogCapture log;
    log.Expect(LogType_Error, "failed to set blocking mode");
    EXPECT_FALSE(invalid.SetBlocking(false));
    EXPECT_TRUE(invalid.IsBlocking());
}

TEST(MulticastSocket, SendsOneDatagramToItsDestination)
{
    Socket receiver(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(receiver.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(receiver.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), &length), 0);

    MulticastSocket sender;
    EXPECT_FALSE(sender.Initialize("not an address", 1, false));
    ASSERT_TRUE(sender.Initialize("127.0.0.1", ntohs(address.sin_port), false));
    EXPECT_TRUE(sender.SetTTL(31));
    EXPECT_TRUE(sender.SetLoop(true));
    EXPECT_TRUE(sender.SetBroadcast(true));
    const char message[] = "announce";
    ASSERT_EQ(sender.Send(message, sizeof(message)), static_cast<long>(sizeof(message)));

    ASSERT_EQ(receiver.WaitForAvailableRecvData(2000), Socket::kWaitReady);
    char buffer[32] = {};
    EXPECT_EQ(receiver.Recv(buffer, sizeof(buffer)), static_cast<long>(sizeof(message)));
    EXPECT_STREQ(buffer, "announce");
}
