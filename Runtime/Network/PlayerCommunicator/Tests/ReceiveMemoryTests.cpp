// The memory of bodies being received: it follows the bytes that arrived, not the sizes peers
// announce, and stays within the per-connection and total limits of
// "player-connection-max-receive-memory"; peers over a limit, and bodies cut short, are reported.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/Tests/ConnectionTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

using conntest::EncodeAnnouncement;
using conntest::Frame;
using conntest::Received;
using conntest::RecordMessage;
using conntest::TestConnection;
using conntest::ToolPeer;

namespace
{
const OxlenGUID kBufferedMessage = StringToGUID("00112233445566778899aabbccddeeff");
constexpr uint32_t kMegabyte = 1u << 20;

// Bytes that differ along the body, so a body put together wrongly shows.
std::vector<uint8_t> PatternedBody(size_t size)
{
    std::vector<uint8_t> body(size);
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<uint8_t>(i * 131 + (i >> 16));
    return body;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
{
    return std::vector<uint8_t>(bytes.begin() + begin, bytes.begin() + end);
}

class ReceiveMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { Received().clear(); }
    void TearDown() override { BootConfig::GetGlobalConfig().RemoveAll(); }

    // A message layer made with the option set to `maxReceiveMemory` (absent for null).
    void Make(const char* maxReceiveMemory)
    {
        connection.reset();
        BootConfig::GetGlobalConfig().RemoveAll();
        if (maxReceiveMemory != nullptr)
            BootConfig::GetGlobalConfig().Set("player-connection-max-receive-memory", maxReceiveMemory);
        connection.reset(new TestConnection());
        connection->RegisterMessageHandler(kBufferedMessage, &RecordMessage);
    }

    // Declares the errors `log` must see; the test then compares them with all it saw.
    static void ExpectErrors(LogCapture& log, const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            log.Expect(LogType_Error, text);
    }

    // The player dropped the connection: the peer is told, and the next poll closes it.
    void ExpectDropped(uint32_t connectionId, ToolPeer& peer)
    {
        Frame frame;
        ASSERT_TRUE(peer.ReadFrame(frame));
        EXPECT_TRUE(frame.id == ConnectionMessageID::kApplicationDisconnectMessage);
        ASSERT_TRUE(connection->PollUntil([&] { return connection->GetConnection(connectionId) == nullptr; }));
        EXPECT_TRUE(peer.WaitClosed());
    }

    std::unique_ptr<TestConnection> connection;
};
} // namespace

TEST_F(ReceiveMemoryTest, AnAnnouncedBodyTakesMemoryOnlyAsItsBytesArrive)
{
    Make(nullptr);
    ToolPeer* peer = connection->Connect(1);
    const std::vector<uint8_t> body = PatternedBody(kMegabyte);
    peer->SendBytes(EncodeAnnouncement(kBufferedMessage, kMegabyte));
    for (int i = 0; i < 20; ++i)
        connection->Poll();
    EXPECT_EQ(connection->GetReceiveMemoryUsed(), 0u);

    // 100,000 bytes: the buffer doubled once from its first 64 KB.
    peer->SendBytes(Slice(body, 0, 100000));
    ASSERT_TRUE(connection->PollUntil([&] { return connection->GetReceiveMemoryUsed() == 131072; }));
    EXPECT_TRUE(Received().empty());

    peer->SendBytes(Slice(body, 100000, body.size()));
    ASSERT_TRUE(connection->PollUntil([] { return Received().size() == 1; }));
    EXPECT_TRUE(Received()[0].body == std::string(body.begin(), body.end()));
    EXPECT_EQ(connection->GetReceiveMemoryUsed(), 0u);
}

TEST_F(ReceiveMemoryTest, ABodyOverTheConnectionLimitIsRefusedAtItsHeader)
{
    struct Case
    {
        const char* option;
        uint32_t connectionLimit;
        const char* invalidValueError;
    };
    const Case cases[] = {
        {"2097152", kMegabyte, nullptr},
        {nullptr, 64 * kMegabyte, nullptr},
        {"0", 64 * kMegabyte,
         "Invalid player-connection-max-receive-memory value 0: it must be a positive byte count. Using 134217728.\n"},
        {"-1", 64 * kMegabyte,
         "Invalid player-connection-max-receive-memory value -1: it must be a positive byte count. Using "
         "134217728.\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.option != nullptr ? test.option : "absent");
        std::vector<std::string> expected;
        if (test.invalidValueError != nullptr)
            expected.push_back(test.invalidValueError);
        expected.push_back("[2] The message body of " + std::to_string(test.connectionLimit + 1) +
                           " bytes is bigger than the " + std::to_string(test.connectionLimit) +
                           " bytes one connection may buffer (half of player-connection-max-receive-memory). For "
                           "security reasons connection will be terminated.\n");
        LogCapture log;
        ExpectErrors(log, expected);
        Make(test.option);
        ToolPeer* peer = connection->Connect(2);
        peer->SendBytes(EncodeAnnouncement(kBufferedMessage, test.connectionLimit + 1));
        ASSERT_TRUE(connection->PollUntil([&] { return !connection->disconnections.empty(); }));
        EXPECT_EQ(log.Texts(LogType_Error), expected);
        EXPECT_EQ(connection->disconnections[0].second, GeneralConnection::kDisconnectReasonRequested);
        ExpectDropped(2, *peer);
    }
}

TEST_F(ReceiveMemoryTest, ConnectionsTogetherStayWithinTheTotalLimit)
{
    Make("2097152");
    // Two bodies of the largest size one connection may buffer, each one byte short: together they
    // hold the whole limit.
    const std::vector<uint8_t> body = PatternedBody(kMegabyte);
    ToolPeer* first = connection->Connect(3);
    ToolPeer* second = connection->Connect(4);
    for (ToolPeer* peer : {first, second})
    {
        peer->SendBytes(EncodeAnnouncement(kBufferedMessage, kMegabyte));
        peer->SendBytes(Slice(body, 0, body.size() - 1));
    }
    ASSERT_TRUE(connection->PollUntil([&] { return connection->GetReceiveMemoryUsed() == 2 * kMegabyte; }));

    ToolPeer* third = connection->Connect(5);
    {
        const std::vector<std::string> expected = {
            "[5] The message body of 100 bytes does not fit in what all connections may buffer: 2097152 of 2097152 "
            "bytes (player-connection-max-receive-memory) are in use. For security reasons connection will be "
            "terminated.\n"};
        LogCapture log;
        ExpectErrors(log, expected);
        third->SendBytes(EncodeAnnouncement(kBufferedMessage, 100));
        third->SendBytes(Slice(body, 0, 10));
        ASSERT_TRUE(connection->PollUntil([&] { return !connection->disconnections.empty(); }));
        ExpectDropped(5, *third);
        EXPECT_EQ(log.Texts(LogType_Error), expected);
    }
    ASSERT_EQ(connection->disconnections.size(), 1u);
    EXPECT_EQ(connection->disconnections[0].first, 5u);

    for (ToolPeer* peer : {first, second})
        peer->SendBytes(Slice(body, body.size() - 1, body.size()));
    ASSERT_TRUE(connection->PollUntil([] { return Received().size() == 2; }));
    for (const conntest::ReceivedMessage& message : Received())
        EXPECT_TRUE(message.body == std::string(body.begin(), body.end())) << message.connectionId;
    EXPECT_EQ(connection->GetReceiveMemoryUsed(), 0u);
}

TEST_F(ReceiveMemoryTest, ABodyCutShortByThePeerIsReportedAndDiscarded)
{
    Make(nullptr);
    const std::vector<uint8_t> body = PatternedBody(100000);
    uint32_t id = 10;
    // Closed right after the header, within the first buffer, and after the buffer grew.
    for (size_t sent : {size_t(0), size_t(10), size_t(70000)})
    {
        SCOPED_TRACE(sent);
        connection->disconnections.clear();
        ToolPeer* peer = connection->Connect(id);
        const std::vector<std::string> expected = {
            "[" + std::to_string(id) + "] The message body receive resulted in error. Discarding message.\n"};
        LogCapture log;
        ExpectErrors(log, expected);
        peer->SendBytes(EncodeAnnouncement(kBufferedMessage, static_cast<uint32_t>(body.size())));
        peer->SendBytes(Slice(body, 0, sent));
        shutdown(peer->Descriptor(), SHUT_RDWR);
        ASSERT_TRUE(connection->PollUntil([&] { return connection->GetConnection(id) == nullptr; }));
        EXPECT_EQ(log.Texts(LogType_Error), expected);
        ASSERT_EQ(connection->disconnections.size(), 1u);
        EXPECT_EQ(connection->disconnections[0].second, GeneralConnection::kDisconnectReasonNoLongerValid);
        EXPECT_EQ(connection->GetReceiveMemoryUsed(), 0u);
        ++id;
    }
    EXPECT_TRUE(Received().empty());
}

TEST_F(ReceiveMemoryTest, TheProtocolLimitHoldsWhereTheOptionAllowsMore)
{
    // 512 MB: one connection could take 256 MB, the largest body the protocol has.
    Make("536870912");
    ToolPeer* accepted = connection->Connect(20);
    ToolPeer* refused = connection->Connect(21);
    accepted->SendBytes(EncodeAnnouncement(kBufferedMessage, GeneralConnection::kMaxMessageSize));
    LogCapture log;
    log.Expect(LogType_Error, "[21] The message is bigger than 262144 KB. This is disallowed and for security "
                              "reasons connection will be terminated.");
    refused->SendBytes(EncodeAnnouncement(kBufferedMessage, GeneralConnection::kMaxMessageSize + 1));
    ASSERT_TRUE(connection->PollUntil([&] { return !connection->disconnections.empty(); }));
    for (int i = 0; i < 20; ++i)
        connection->Poll();
    ASSERT_EQ(connection->disconnections.size(), 1u);
    EXPECT_EQ(connection->disconnections[0].first, 21u);
    EXPECT_NE(connection->GetConnection(20), nullptr);
    EXPECT_EQ(connection->GetReceiveMemoryUsed(), 0u);
}
