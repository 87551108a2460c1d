#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Network/BufferedSocketStream.h"
#include "Runtime/Network/SocketStream.h"
#include "Runtime/Network/Tests/SocketTestSupport.h"
#include "Runtime/Network/ThreadedSocketStream.h"

namespace
{
enum class StreamKind
{
    Direct,
    Buffered,
    Threaded,
};

constexpr uint32_t kRingSize = 1 << 20;

std::unique_ptr<SocketStream> MakeStream(StreamKind kind, int descriptor, bool blocking = true,
                                         uint32_t ringSize = kRingSize)
{
    switch (kind)
    {
        case StreamKind::Direct:
            return std::make_unique<SocketStream>(descriptor, blocking);
        case StreamKind::Buffered:
            return std::make_unique<BufferedSocketStream>(descriptor, ringSize, ringSize, kMemNetwork);
        case StreamKind::Threaded:
            return std::make_unique<ThreadedSocketStream>(descriptor, ringSize, ringSize, kMemNetwork);
    }
    return nullptr;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 9));
    return bytes;
}

// Sends on one stream while another thread receives on the other.
void Exchange(SocketStream& from, SocketStream& to, size_t size, uint8_t seed)
{
    const std::vector<uint8_t> sent = Pattern(size, seed);
    std::vector<uint8_t> received(size);
    std::atomic<bool> ok{false};
    std::thread receiver([&] { ok = to.RecvAll(received.data(), static_cast<uint32_t>(received.size()), 5000); });
    EXPECT_TRUE(from.SendAll(sent.data(), static_cast<uint32_t>(sent.size()), 5000));
    receiver.join();
    EXPECT_TRUE(ok.load());
    EXPECT_TRUE(received == sent);
}

class SocketStreamTest : public ::testing::TestWithParam<StreamKind>
{
protected:
    void SetUp() override
    {
        m_Pair = nettest::MakeConnectedPair();
        ASSERT_GE(m_Pair.client, 0);
        ASSERT_GE(m_Pair.server, 0);
    }

    nettest::ConnectedPair m_Pair;
};
} // namespace

TEST_P(SocketStreamTest, ExchangesDataBothWays)
{
    std::unique_ptr<SocketStream> client = MakeStream(GetParam(), m_Pair.client);
    std::unique_ptr<SocketStream> server = MakeStream(GetParam(), m_Pair.server);
    for (size_t size : {size_t(1), size_t(5000), size_t(300001)})
    {
        Exchange(*client, *server, size, 7);
        Exchange(*server, *client, size, 91);
    }
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(server->IsConnected());
}

TEST_P(SocketStreamTest, RecvWithoutDataWouldBlock)
{
    std::unique_ptr<SocketStream> client = MakeStream(GetParam(), m_Pair.client, false);
    std::unique_ptr<SocketStream> server = MakeStream(GetParam(), m_Pair.server, false);
    uint8_t buffer[4];
    EXPECT_EQ(server->Recv(buffer, sizeof(buffer)), -1);
    EXPECT_TRUE(server->WouldBlockError());
    EXPECT_TRUE(server->IsConnected());
}

TEST_P(SocketStreamTest, BytesSentBeforeThePeerClosedStillArrive)
{
    Socket peer(m_Pair.client, true);
    std::unique_ptr<SocketStream> server = MakeStream(GetParam(), m_Pair.server, false);
    const char text[] = "abc";
    ASSERT_EQ(peer.Send(text, 3), 3);
    shutdown(m_Pair.client, SHUT_RDWR);

    char buffer[8] = {};
    long received = -1;
    ASSERT_TRUE(nettest::WaitUntil(
        [&]
        {
            server->Poll(SocketStream::kPollReceive, 1);
            received = server->Recv(buffer, sizeof(buffer));
            return received > 0;
        }));
    EXPECT_EQ(received, 3);
    EXPECT_STREQ(buffer, "abc");

    // The close is noticed: a receive reports it and the stream ends.
    EXPECT_TRUE(nettest::WaitUntil(
        [&]
        {
            server->Poll(SocketStream::kPollReceive, 1);
            server->Recv(buffer, sizeof(buffer));
            return !server->IsConnected();
        }));
    EXPECT_FALSE(server->RecvAll(buffer, 1, 100));
}

TEST_P(SocketStreamTest, SendAllFailsOnceItsTimeOutPassesWhenThePeerNeverReads)
{
    nettest::ShrinkBuffers(m_Pair.client);
    nettest::ShrinkBuffers(m_Pair.server);
    std::unique_ptr<SocketStream> client = MakeStream(GetParam(), m_Pair.client, true, 65536);
    Socket silent(m_Pair.server, true);
    const std::vector<uint8_t> bytes(4 << 20, 0x5a);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->SendAll(bytes.data(), static_cast<uint32_t>(bytes.size()), 200));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(150));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_P(SocketStreamTest, RecvAllFailsOnceItsTimeOutPassesOnAnEmptyOrPartlyFilledStream)
{
    Socket peer(m_Pair.client, true);
    std::unique_ptr<SocketStream> server = MakeStream(GetParam(), m_Pair.server);
    uint8_t buffer[10];
    EXPECT_FALSE(server->RecvAll(buffer, sizeof(buffer), 100));
    ASSERT_EQ(peer.Send("abc", 3), 3);
    EXPECT_FALSE(server->RecvAll(buffer, sizeof(buffer), 100));
    EXPECT_TRUE(server->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SocketStreamTest,
                         ::testing::Values(StreamKind::Direct, StreamKind::Buffered, StreamKind::Threaded),
                         [](const ::testing::TestParamInfo<StreamKind>& info)
                         {
                             switch (info.param)
                             {
                                 case StreamKind::Direct:
                                     return "Direct";
                                 case StreamKind::Buffered:
                                     return "Buffered";
                                 case StreamKind::Threaded:
                                     return "Threaded";
                             }
                             return "Unknown";
                         });

TEST(BufferedSocketStream, TerminateDropsWhatWasReceivedButNotRead)
{
    nettest::ConnectedPair pair = nettest::MakeConnectedPair();
    Socket peer(pair.client, true);
    BufferedSocketStream stream(pair.server, kRingSize, kRingSize, kMemNetwork);
    ASSERT_EQ(peer.Send("abc", 3), 3);
    ASSERT_TRUE(nettest::WaitUntil(
        [&]
        {
            stream.Poll(SocketStream::kPollReceive, 1);
            return !stream.IsRecvBufferEmpty();
        }));
    stream.Shutdown();
    EXPECT_TRUE(stream.IsConnected());
    EXPECT_TRUE(stream.IsArtificiallyConnected());
    stream.Terminate();
    EXPECT_FALSE(stream.IsConnected());
    uint8_t buffer[4];
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), -1);
}

TEST(BufferedSocketStream, ReceivedBytesCanBeReadInPlace)
{
    nettest::ConnectedPair pair = nettest::MakeConnectedPair();
    Socket peer(pair.client, true);
    ThreadedSocketStream stream(pair.server, kRingSize, kRingSize, kMemNetwork);
    ASSERT_EQ(peer.Send("hello", 5), 5);
    uint32_t length = 0;
    const void* bytes = nullptr;
    ASSERT_TRUE(nettest::WaitUntil(
        [&]
        {
            bytes = stream.ReadPtr_RecvBuffer(length);
            return length == 5;
        }));
    EXPECT_EQ(memcmp(bytes, "hello", 5), 0);
    stream.ReadPtrUpdate_RecvBuffer(bytes, 5);
    EXPECT_TRUE(stream.IsRecvBufferEmpty());
    stream.ReadPtr_RecvBuffer(length);
    EXPECT_EQ(length, 0u);
}
