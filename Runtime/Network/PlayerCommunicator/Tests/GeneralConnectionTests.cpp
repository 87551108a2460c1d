#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/Tests/ConnectionTestSupport.h"
#include "Runtime/Testing/BoundedAllocator.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

using conntest::Frame;
using conntest::Received;
using conntest::RecordMessage;
using conntest::TestConnection;
using conntest::ToolPeer;

namespace
{
const OxlenGUID kTestMessage = StringToGUID("0123456789abcdef0123456789abcdef");

class GeneralConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Received().clear();
        connection.RegisterMessageHandler(kTestMessage, &RecordMessage);
    }

    TestConnection connection;
};

std::vector<uint32_t> s_ConnectedIds;
void RecordConnected(uint32_t connectionId)
{
    s_ConnectedIds.push_back(connectionId);
}

std::vector<uint32_t> s_DisconnectionsSeenByHandler;
size_t s_MessagesSeenAtDisconnection = 0;
void RecordDisconnected(uint32_t connectionId, GeneralConnection::DisconnectReason)
{
    s_DisconnectionsSeenByHandler.push_back(connectionId);
    s_MessagesSeenAtDisconnection = Received().size();
}
} // namespace

TEST_F(GeneralConnectionTest, MessagesGoOutAsMagicGUIDWordsAndLittleEndianSize)
{
    ToolPeer* peer = connection.Connect(1);
    ASSERT_TRUE(
        connection.SendMessage(1, ConnectionMessageID::kLogMessage, "hi", 2, GeneralConnection::kSendModeBlocking));
    uint8_t bytes[26];
    ASSERT_TRUE(peer->ReadBytes(bytes, sizeof(bytes)));
    const uint8_t expected[26] = {0x8f, 0x4e, 0xa5, 0x67, 0x93, 0xa4, 0xad, 0x30, 0xb8, 0x0a, 0xf4, 0x62, 0x0b,
                                  0x10, 0xa1, 0xc6, 0xed, 0x0b, 0xa5, 0x26, 0x02, 0x00, 0x00, 0x00, 'h',  'i'};
    EXPECT_EQ(memcmp(bytes, expected, sizeof(expected)), 0);
}

TEST_F(GeneralConnectionTest, ReceivedMessagesReachTheirHandlerOnThePollingThread)
{
    ToolPeer* peer = connection.Connect(7);
    peer->SendFrame(kTestMessage, "first");
    peer->SendFrame(kTestMessage);
    peer->SendFrame(StringToGUID("ffffffffffffffffffffffffffffffff"), "nobody listens");
    peer->SendFrame(kTestMessage, std::string(300000, 'z'));
    ASSERT_TRUE(connection.PollUntil([] { return Received().size() == 3; }));
    EXPECT_EQ(Received()[0].body, "first");
    EXPECT_EQ(Received()[0].connectionId, 7u);
    EXPECT_TRUE(Received()[0].id == kTestMessage);
    EXPECT_EQ(Received()[1].size, 0u);
    EXPECT_EQ(Received()[1].body, "");
    EXPECT_EQ(Received()[2].body, std::string(300000, 'z'));
    for (const conntest::ReceivedMessage& message : Received())
        EXPECT_EQ(message.threadId, CurrentThread::GetID());
    EXPECT_TRUE(connection.disconnections.empty());
}

TEST_F(GeneralConnectionTest, ABodyArrivingInPiecesIsHandedOverWhole)
{
    ToolPeer* peer = connection.Connect(2);
    const std::vector<uint8_t> frame = conntest::EncodeFrame(kTestMessage, "0123456789", 10);
    for (size_t split : {size_t(3), size_t(24), size_t(29)})
    {
        Received().clear();
        peer->SendBytes(std::vector<uint8_t>(frame.begin(), frame.begin() + split));
        for (int i = 0; i < 20; ++i)
            connection.Poll();
        EXPECT_TRUE(Received().empty());
        peer->SendBytes(std::vector<uint8_t>(frame.begin() + split, frame.end()));
        ASSERT_TRUE(connection.PollUntil([] { return Received().size() == 1; })) << split;
        EXPECT_EQ(Received()[0].body, "0123456789");
    }
}

TEST_F(GeneralConnectionTest, AWrongMagicDisconnectsAndTheNextPollRemovesTheConnection)
{
    ToolPeer* peer = connection.Connect(3);
    peer->SendBytes(conntest::EncodeFrame(kTestMessage, "x", 1, 0x12345678));
    {
        LogCapture log;
        log.Expect(LogType_Error, "[3] The message header is corrupted and for security reasons connection will be "
                                  "terminated.");
        ASSERT_TRUE(connection.PollUntil([&] { return !connection.disconnections.empty(); }));
    }
    EXPECT_EQ(connection.disconnections[0].second, GeneralConnection::kDisconnectReasonRequested);
    EXPECT_TRUE(Received().empty());
    ASSERT_TRUE(connection.PollUntil([&] { return !connection.HasConnections(); }));
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_TRUE(frame.id == ConnectionMessageID::kApplicationDisconnectMessage);
    EXPECT_TRUE(peer->WaitClosed());
}

TEST_F(GeneralConnectionTest, SendsFailForNoConnectionUnknownIdsAndOversizedBodies)
{
    EXPECT_FALSE(connection.SendMessage(0, kTestMessage, "x", 1, GeneralConnection::kSendModeBlocking));
    EXPECT_FALSE(connection.TrySendMessage(0, kTestMessage, "x", 1));
    connection.Connect(6);
    EXPECT_FALSE(connection.SendMessage(99, kTestMessage, "x", 1, GeneralConnection::kSendModeBlocking));
    EXPECT_FALSE(connection.TrySendMessage(99, kTestMessage, "x", 1));
    EXPECT_FALSE(connection.SendMessage(6, kTestMessage, nullptr, GeneralConnection::kMaxMessageSize + 1,
                                        GeneralConnection::kSendModeBlocking));
    EXPECT_TRUE(connection.SendMessage(0, kTestMessage, "x", 1, GeneralConnection::kSendModeBlocking));
    EXPECT_TRUE(connection.TrySendMessage(6, kTestMessage, "x", 1));
}

TEST_F(GeneralConnectionTest, SendingToAllReachesEveryConnection)
{
    ToolPeer* first = connection.Connect(10);
    ToolPeer* second = connection.Connect(11);
    ASSERT_TRUE(connection.SendMessage(0, kTestMessage, "all", 3, GeneralConnection::kSendModeNonBlocking));
    for (ToolPeer* peer : {first, second})
    {
        Frame frame;
        ASSERT_TRUE(peer->ReadFrame(frame));
        EXPECT_EQ(frame.magic, GeneralConnection::kMessageMagic);
        EXPECT_TRUE(frame.id == kTestMessage);
        EXPECT_EQ(frame.Text(), "all");
    }
}

TEST_F(GeneralConnectionTest, AConnectionHandlerHearsOfEveryLiveConnectionAtOnce)
{
    connection.Connect(20);
    connection.Connect(21);
    s_ConnectedIds.clear();
    connection.RegisterConnectionHandler(&RecordConnected);
    EXPECT_EQ(std::set<uint32_t>(s_ConnectedIds.begin(), s_ConnectedIds.end()), (std::set<uint32_t>{20, 21}));
    connection.Connect(22);
    EXPECT_EQ(s_ConnectedIds.size(), 3u);
    EXPECT_EQ(s_ConnectedIds.back(), 22u);
    connection.UnregisterConnectionHandler(&RecordConnected);
    connection.Connect(23);
    EXPECT_EQ(s_ConnectedIds.size(), 3u);
}

TEST_F(GeneralConnectionTest, PeerMessagesAboutTheConnectionDisconnectWithTheirReason)
{
    struct Case
    {
        const OxlenGUID* id;
        GeneralConnection::DisconnectReason reason;
    };
    const Case cases[] = {
        {&ConnectionMessageID::kApplicationPauseMessage, GeneralConnection::kDisconnectReasonPeerPaused},
        {&ConnectionMessageID::kApplicationQuitMessage, GeneralConnection::kDisconnectReasonPeerQuit},
        {&ConnectionMessageID::kApplicationDisconnectMessage, GeneralConnection::kDisconnectReasonRequested},
    };
    connection.RegisterDisconnectionHandler(&RecordDisconnected);
    uint32_t id = 30;
    for (const Case& c : cases)
    {
        connection.RegisterMessageHandler(*c.id, &RecordMessage);
        Received().clear();
        s_DisconnectionsSeenByHandler.clear();
        connection.disconnections.clear();
        ToolPeer* peer = connection.Connect(id);
        peer->SendFrame(*c.id);
        ASSERT_TRUE(connection.PollUntil([&] { return !connection.disconnections.empty(); }));
        EXPECT_EQ(connection.disconnections[0].first, id);
        EXPECT_EQ(connection.disconnections[0].second, c.reason);
        ASSERT_EQ(s_DisconnectionsSeenByHandler.size(), 1u);
        // The message's own handler ran first.
        EXPECT_EQ(s_MessagesSeenAtDisconnection, 1u);
        connection.UnregisterMessageHandler(*c.id, &RecordMessage);
        ++id;
    }
    connection.UnregisterDisconnectionHandler(&RecordDisconnected);
}

TEST_F(GeneralConnectionTest, APeerThatClosesIsDisconnectedAsNoLongerValid)
{
    ToolPeer* peer = connection.Connect(40);
    shutdown(peer->Descriptor(), SHUT_RDWR);
    ASSERT_TRUE(connection.PollUntil([&] { return !connection.HasConnections(); }));
    ASSERT_EQ(connection.disconnections.size(), 1u);
    EXPECT_EQ(connection.disconnections[0].second, GeneralConnection::kDisconnectReasonNoLongerValid);
}

TEST_F(GeneralConnectionTest, RegisteringALiveIdReplacesTheOldConnection)
{
    ToolPeer* old = connection.Connect(50);
    ToolPeer* fresh = connection.Connect(50);
    EXPECT_EQ(connection.GetConnectionCount(), 1);
    ASSERT_EQ(connection.disconnections.size(), 1u);
    EXPECT_TRUE(old->WaitClosed());
    fresh->SendFrame(kTestMessage, "new");
    ASSERT_TRUE(connection.PollUntil([] { return Received().size() == 1; }));
    EXPECT_EQ(Received()[0].connectionId, 50u);
}

TEST_F(GeneralConnectionTest, HandlerRegistrationMistakesAreReported)
{
    {
        LogCapture log;
        log.Expect(LogType_Error, "MessageHandler already registered: 0123456789abcdef0123456789abcdef");
        connection.RegisterMessageHandler(kTestMessage, &RecordMessage);
    }
    connection.UnregisterMessageHandler(kTestMessage, &RecordMessage);
    LogCapture log;
    log.Expect(LogType_Error, "MessageHandler not registered");
    connection.UnregisterMessageHandler(kTestMessage, &RecordMessage);
}

TEST_F(GeneralConnectionTest, TerminateTellsEveryPeerThatThisSideQuits)
{
    ToolPeer* first = connection.Connect(60);
    ToolPeer* second = connection.Connect(61);
    connection.Terminate();
    for (ToolPeer* peer : {first, second})
    {
        Frame frame;
        ASSERT_TRUE(peer->ReadFrame(frame));
        EXPECT_TRUE(frame.id == ConnectionMessageID::kApplicationQuitMessage);
        EXPECT_TRUE(frame.body.empty());
    }
    EXPECT_EQ(connection.disconnections.size(), 2u);
}

TEST(GeneralConnectionNames, TruncateNameKeepsAtMost83Characters)
{
    EXPECT_STREQ(GeneralConnection::TruncateName(std::string(83, 'a').c_str()).c_str(), std::string(83, 'a').c_str());
    EXPECT_STREQ(GeneralConnection::TruncateName(std::string(84, 'a').c_str()).c_str(),
                 (std::string(80, 'a') + "...").c_str());
}

TEST(GeneralConnectionNames, ServerIDStringHasEveryField)
{
    const core::string id = GeneralConnection::BuildServerIDString("10.0.0.2", 55000, 2, 77, 5,
                                                                   "iPhonePlayer(8,box):56000", 1, "pkg", "proj");
    EXPECT_STREQ(id.c_str(), "[IP] 10.0.0.2 [Port] 55000 [Flags] 2 [Guid] 77 [EditorId] 5 [Version] 1048832 [Id] "
                             "iPhonePlayer(8,box):56000 [Debug] 1 [PackageName] pkg [ProjectName] proj");
    LogCapture log;
    log.Expect(LogType_Error, "Trying to send a message which exceeds the allowed buffer size.");
    const std::string longName(500, 'n');
    EXPECT_GT(GeneralConnection::BuildServerIDString("1.2.3.4", 1, 2, 3, 4, "id", 0, "pkg", longName.c_str()).size(),
              508u);
}

TEST(GeneralConnectionDebugLog, AnUnknownLevelOnTheCommandLineIsReportedAndIgnored)
{
    ScopedCommandLine commandLine;
    LogCapture log;
    log.Expect(LogType_Error, "-diag-player-connection-debug-log");
    commandLine.Setup({"-diag-player-connection-debug-log", "Verbose"});
    EXPECT_EQ(gDiagPlayerConnectionDebugLog.GetValue(), GeneralConnection::kLogLevelNone);
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"Diagnostic switch '-diag-player-connection-debug-log' refused the value "
                                       "'Verbose' (expected None, Basic or Detailed); using None\n"});
    commandLine.Setup({"-diag-player-connection-debug-log", "detailed"});
    EXPECT_EQ(gDiagPlayerConnectionDebugLog.GetValue(), GeneralConnection::kLogLevelDetailed);
}

TEST(GeneralConnectionMemory, ABodyThatCannotBeAllocatedClosesOnlyThatConnection)
{
    MemoryManager::StaticInitialize();
    MemoryManager* manager = GetMemoryManagerPtr();
    ASSERT_TRUE(manager->IsReady());
    // Blocks up to 256 KB: the body buffer's doubling from 64 KB fails at 512 KB.
    BoundedAllocator allocator("TEST_NETWORK_BOUNDED", 256u << 10);
    const MemLabelId label = manager->AddCustomAllocator(&allocator);
    {
        Received().clear();
        TestConnection connection(label);
        connection.RegisterMessageHandler(kTestMessage, &RecordMessage);
        ToolPeer* greedy = connection.Connect(70);
        ToolPeer* modest = connection.Connect(71);
        {
            LogCapture log;
            log.Expect(LogType_Error, "[70] Unable to allocate 1048576 bytes for the message body");
            greedy->SendBytes(conntest::EncodeAnnouncement(kTestMessage, 1u << 20));
            greedy->SendBytes(std::vector<uint8_t>(300000, 'g'));
            ASSERT_TRUE(connection.PollUntil([&] { return !connection.disconnections.empty(); }));
        }
        EXPECT_EQ(connection.disconnections[0].first, 70u);
        EXPECT_EQ(connection.GetReceiveMemoryUsed(), 0u);
        modest->SendFrame(kTestMessage, "still here");
        ASSERT_TRUE(connection.PollUntil([] { return Received().size() == 1; }));
        EXPECT_EQ(Received()[0].connectionId, 71u);
        ASSERT_TRUE(connection.PollUntil([&] { return connection.GetConnection(70) == nullptr; }));
        EXPECT_TRUE(greedy->WaitClosed());
    }
    manager->RemoveCustomAllocator(label);
}
