#include <gtest/gtest.h>

#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Network/Tests/SocketTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

using nettest::Listener;

TEST(ServerSocket, AcceptsSeveralConnections)
{
    Listener listener;
    int clients[3];
    for (int& client : clients)
    {
        client = Socket::Connect("127.0.0.1", listener.port, 2000, false, true);
        ASSERT_GE(client, 0);
    }
    for (int i = 0; i < 3; ++i)
    {
        const int accepted = listener.AcceptOne();
        EXPECT_GE(accepted, 0);
        Socket::Close(accepted);
    }
    EXPECT_EQ(listener.socket.Accept(), -1);
    for (int client : clients)
        Socket::Close(client);
}

TEST(ServerSocket, StartListeningTwiceReportsAlreadyListening)
{
    Listener listener;
    LogCapture log;
    log.Expect(LogType_Error, "already listening");
    EXPECT_EQ(listener.socket.StartListening("127.0.0.1", 0, false), ServerSocket::kListenAlreadyListening);
}

TEST(ServerSocket, ASecondListenerCannotTakeAPortInUse)
{
    Listener first;
    ServerSocket second(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(second.StartListening("127.0.0.1", first.port, false), ServerSocket::kListenBindFailed);
    EXPECT_FALSE(second.IsListening());
}

TEST(ServerSocket, DestroyingItClosesThePort)
{
    uint16_t port;
    {
        Listener listener;
        port = listener.port;
    }
    core::string errorText;
    EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, false, errorText), -1);
    // Address reuse lets a new listener take the port at once.
    ServerSocket again(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(again.StartListening("127.0.0.1", port, false), ServerSocket::kListenOk);
    EXPECT_EQ(again.GetPort(), port);
}

TEST(ServerSocket, AnAddressThatIsNoIPv4AddressCannotBeBound)
{
    ServerSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(socket.StartListening("localhost", 0, false), ServerSocket::kListenBindFailed);
}
