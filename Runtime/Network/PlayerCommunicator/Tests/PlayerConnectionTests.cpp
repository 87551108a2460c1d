#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/PlayerCommunicator/Tests/ConnectionTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

using conntest::Frame;
using conntest::Received;
using conntest::RecordMessage;
using conntest::ToolPeer;

namespace
{
const OxlenGUID kToolMessage = StringToGUID("aabbccddeeff00112233445566778899");
constexpr char kHandshakeText[8] = "OxlenPC";

uint32_t ReadLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

class PlayerConnectionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        InstallPlayerConnectionLogging(false);
        DevConnectionsShutdown();
        PlayerConnection::SetEditorPortsForTests(PlayerConnection::kFirstEditorPort,
                                                 PlayerConnection::kEditorPortCount);
        BootConfig::Init(nullptr, 0);
        gDiagPlayerConnectionDebugLog.Reset();
    }

    // The boot options (as the host hands them over) and the process's command line.
    void Configure(const std::vector<const char*>& bootOptions, const std::vector<const char*>& commandLine = {})
    {
        m_BootOptions = bootOptions;
        BootConfig::Init(m_BootOptions.data(), static_cast<int>(m_BootOptions.size()));
        std::vector<const char*> arguments = {"oxlen-player"};
        arguments.insert(arguments.end(), commandLine.begin(), commandLine.end());
        m_CommandLine.Setup(arguments);
    }

    // A listening player on a free loopback port, announcing only when asked.
    void ConfigureListener(bool multicast = false, std::vector<const char*> more = {})
    {
        std::vector<const char*> options = {"-player-connection-mode",           "listen",
                                            "-player-connection-listen-address", ":0",
                                            "-player-connection-multicast",      multicast ? "1" : "0"};
        options.insert(options.end(), more.begin(), more.end());
        Configure(options);
    }

    void Start(bool installLogging = false)
    {
        DevConnectionsSetup setup;
        setup.dataFolder = "Data";
        setup.enablePlayerConnection = true;
        setup.installLogging = installLogging;
        ASSERT_TRUE(DevConnectionsInitialize(setup));
        ASSERT_TRUE(PlayerConnection::IsValid());
    }

    static PlayerConnection& Player() { return PlayerConnection::Get(); }

    template <typename Condition>
    static bool PollUntil(Condition done, double seconds = 10.0)
    {
        return nettest::WaitUntil(
            [&]
            {
                DevConnectionsPoll(14);
                return done();
            },
            seconds);
    }

    // A tool that connects to the player's listen port and is accepted.
    ToolPeer* ConnectTool()
    {
        const int before = Player().GetConnectionCount();
        const int descriptor = Socket::Connect("127.0.0.1", Player().GetListenPort(), 2000, false, true);
        EXPECT_GE(descriptor, 0);
        m_Tools.emplace_back(new ToolPeer(descriptor));
        EXPECT_TRUE(PollUntil([&] { return Player().GetConnectionCount() == before + 1; }));
        return m_Tools.back().get();
    }

    std::vector<const char*> m_BootOptions;
    ScopedCommandLine m_CommandLine;
    std::vector<std::unique_ptr<ToolPeer>> m_Tools;
};

// The editor's side of the handshake on one port: checks the player's offer and answers with
// `answerEditorId` (the configured one is accepted by the player).
struct FakeEditor
{
    nettest::Listener listener;
    std::thread thread;
    std::atomic<bool> offerMatched{false};
    std::atomic<bool> done{false};
    std::string identification;
    int descriptor = -1;

    void Run(uint32_t configuredEditorId, uint32_t answerEditorId)
    {
        thread = std::thread(
            [this, configuredEditorId, answerEditorId]
            {
                descriptor = listener.AcceptOne();
                if (descriptor < 0)
                    return;
                ToolPeer peer(dup(descriptor));
                uint8_t offer[8];
                if (!peer.ReadBytes(offer, sizeof(offer)))
                    return;
                uint8_t block[20];
                memcpy(block, kHandshakeText, 8);
                WriteLE32(block + 8, listener.port);
                WriteLE32(block + 12, configuredEditorId);
                memcpy(block + 16, offer + 4, 4);
                const uint32_t check = CRCDone(CRCFeed(CRCBegin(), block, sizeof(block)));
                offerMatched = ReadLE32(offer) == check;
                uint8_t answer[8];
                WriteLE32(answer, check);
                WriteLE32(answer + 4, answerEditorId);
                peer.SendBytes(std::vector<uint8_t>(answer, answer + 8));
                uint8_t length[4];
                if (peer.ReadBytes(length, sizeof(length), 1000))
                {
                    identification.assign(ReadLE32(length), '\0');
                    peer.ReadBytes(identification.data(), identification.size(), 1000);
                }
                done = true;
            });
    }

    ~FakeEditor()
    {
        if (thread.joinable())
            thread.join();
        Socket::Close(descriptor);
    }
};
} // namespace

TEST_F(PlayerConnectionTest, ExistsOnlyWhenTheBootConfigurationOrCommandLineAsks)
{
    struct Case
    {
        std::vector<const char*> boot;
        std::vector<const char*> commandLine;
        bool requested;
    };
    const Case cases[] = {
        {{}, {}, false},
        {{"-player-connection-mode", "None"}, {}, false},
        {{"-player-connection-listen-address", "0.0.0.0"}, {}, false},
        {{"-player-connection-mode", "listen"}, {}, true},
        {{"-player-connection-mode", "CONNECT"}, {}, true},
        {{}, {"-player-connection-ip", "127.0.0.1"}, true},
    };
    for (const Case& c : cases)
    {
        Configure(c.boot, c.commandLine);
        EXPECT_EQ(PlayerConnection::IsRequested(), c.requested) << (c.boot.empty() ? "" : c.boot.back());
    }
    Configure({});
    DevConnectionsSetup setup;
    EXPECT_FALSE(DevConnectionsInitialize(setup));
    EXPECT_FALSE(PlayerConnection::IsValid());
    EXPECT_EQ(DevConnectionGetLocalId(), 0u);
}

TEST_F(PlayerConnectionTest, ListensOnLoopbackUnlessAnotherAddressIsNamed)
{
    ConfigureListener();
    Start();
    EXPECT_STREQ(Player().GetListenAddress().c_str(), "127.0.0.1");
    EXPECT_TRUE(Player().IsListening());
    EXPECT_NE(Player().GetListenPort(), 0);
    EXPECT_FALSE(Player().IsAnnouncing());
    EXPECT_NE(DevConnectionGetLocalId(), 0u);
    ToolPeer* tool = ConnectTool();
    EXPECT_NE(tool, nullptr);
}

TEST_F(PlayerConnectionTest, AListenAddressWithAPortBeyond16BitsIsReportedAndIgnored)
{
    ConfigureListener();
    m_CommandLine.Setup({"oxlen-player", "-player-connection-listen-address", "127.0.0.1:99999"});
    LogCapture log;
    log.Expect(LogType_Error, "player-connection-listen-address");
    Start();
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"Boot option 'player-connection-listen-address' refused the value "
                                       "'127.0.0.1:99999' (expected ip, ip:port or :port, the port from 0 to "
                                       "65535); using 127.0.0.1:0\n"});
    // The boot option's free port, not 99999 cut to 34463.
    EXPECT_TRUE(Player().IsListening());
    EXPECT_NE(Player().GetListenPort(), 0);
    EXPECT_NE(Player().GetListenPort(), 34463);
}

TEST_F(PlayerConnectionTest, AConnectAddressWithAPortBeyond16BitsIsReportedAndIgnored)
{
    PlayerConnection::SetEditorPortsForTests(nettest::ClosedPort(), 1);
    const std::string good = "127.0.0.1:" + std::to_string(nettest::ClosedPort());
    ConfigureListener(false,
                      {"-player-connection-mode", "connect", "-player-connection-ip", "127.0.0.1:99999", good.c_str()});
    LogCapture log;
    log.Expect(LogType_Error, "player-connection-ip");
    log.Expect(LogType_Warning, "Direct connection to host time out.");
    gDiagPlayerConnectionDebugLog.SetValue(GeneralConnection::kLogLevelBasic);
    Start();
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"Boot option 'player-connection-ip' refused the value '127.0.0.1:99999' "
                                       "(expected editor or editor:port, the port from 0 to 65535); it is ignored\n"});
    // Only the good address is tried, on its own port.
    EXPECT_TRUE(log.Contains(LogType_Debug, "Attempting connection to editor shared port (unsecured) : " + good));
    EXPECT_FALSE(log.Contains(LogType_Debug, ":34463"));
}

TEST_F(PlayerConnectionTest, TheIdentificationStringNamesThisPlayer)
{
    ConfigureListener(false, {"-profiler-enable", "-player-connection-project-name", "Sample"});
    m_CommandLine.Setup({"oxlen-player", "-connection-id", "my box"});
    Start();
    const std::string expected = "[IP] 127.0.0.1 [Port] " + std::to_string(Player().GetListenPort()) +
                                 " [Flags] 18 [Guid] " + std::to_string(Player().GetLocalGuid()) +
                                 " [EditorId] 0 [Version] 1048832 [Id] iPhonePlayer(8,my_box):56000 [Debug] 0 "
                                 "[PackageName] iPhonePlayer [ProjectName] Sample";
    EXPECT_EQ(std::string(Player().GetIdentificationString().c_str()), expected);
}

TEST_F(PlayerConnectionTest, ToolMessagesAreHandledOnTheMainThreadWhenPolled)
{
    ConfigureListener();
    Start();
    Received().clear();
    Player().RegisterMessageHandler(kToolMessage, &RecordMessage);
    ToolPeer* tool = ConnectTool();
    tool->SendFrame(kToolMessage, "from the tool");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Received().empty());
    ASSERT_TRUE(PollUntil([] { return !Received().empty(); }));
    EXPECT_EQ(Received()[0].body, "from the tool");
    EXPECT_EQ(Received()[0].threadId, CurrentThread::GetID());
}

TEST_F(PlayerConnectionTest, TheForwardedLogReachesAConnectedTool)
{
    ConfigureListener();
    Start(true);
    ToolPeer* tool = ConnectTool();
    LogStringMsg("hello tool %d", 42);
    // The console line and the clean line, in either order.
    Frame console, clean;
    Frame frame;
    while ((console.body.empty() || clean.body.empty()) && tool->ReadFrame(frame))
    {
        if (frame.id == ConnectionMessageID::kLogMessage && frame.Text(4).find("hello tool 42") != std::string::npos)
            console = frame;
        else if (frame.id == ConnectionMessageID::kCleanLogMessage)
            clean = frame;
    }
    ASSERT_GE(console.body.size(), 4u);
    EXPECT_EQ(ReadLE32(console.body.data()), static_cast<uint32_t>(LogType_Log));
    EXPECT_NE(console.body.back(), '\0');
    ASSERT_GE(clean.body.size(), 4u);
    EXPECT_EQ(ReadLE32(clean.body.data()), static_cast<uint32_t>(LogType_Log));
    EXPECT_EQ(clean.Text(4).find("hello tool 42"), 0u);

    InstallPlayerConnectionLogging(false);
    EXPECT_EQ(GetLogEntryHandler(), nullptr);
}

TEST_F(PlayerConnectionTest, ConnectModeShakesHandsWithTheEditor)
{
    FakeEditor editor;
    const uint16_t sharedPort = nettest::ClosedPort();
    PlayerConnection::SetEditorPortsForTests(editor.listener.port, 1);
    const std::string address = "127.0.0.1:" + std::to_string(sharedPort);
    ConfigureListener(false, {"-player-connection-mode", "connect", "-player-connection-guid", "4242",
                              "-player-connection-ip", address.c_str()});
    editor.Run(4242, 4242);
    Start();
    EXPECT_TRUE(Player().HasConnections());
    EXPECT_EQ(Player().GetMode(), PlayerConnectionInitiateMode::Listen);
    editor.thread.join();
    EXPECT_TRUE(editor.offerMatched.load());
    EXPECT_TRUE(editor.done.load());
    EXPECT_EQ(editor.identification, std::string(Player().GetIdentificationString().c_str()));
}

TEST_F(PlayerConnectionTest, AWrongHandshakeMovesOnToTheSharedPort)
{
    FakeEditor editor;
    nettest::Listener shared;
    PlayerConnection::SetEditorPortsForTests(editor.listener.port, 1);
    const std::string address = "127.0.0.1:" + std::to_string(shared.port);
    ConfigureListener(false, {"-player-connection-mode", "connect", "-player-connection-guid", "4242",
                              "-player-connection-ip", address.c_str()});
    gDiagPlayerConnectionDebugLog.SetValue(GeneralConnection::kLogLevelBasic);
    editor.Run(4242, 1111);
    {
        LogCapture log;
        Start();
        const std::string editorPort = std::to_string(editor.listener.port);
        EXPECT_TRUE(
            log.Contains(LogType_Debug, "[127.0.0.1:" + editorPort + "] Connection was rejected, handshake failed."));
        EXPECT_TRUE(log.Contains(LogType_Debug, "Attempting connection to editor shared port (unsecured) : 127.0.0.1:" +
                                                    std::to_string(shared.port) + "."));
    }
    EXPECT_TRUE(Player().HasConnections());
    const int accepted = shared.AcceptOne();
    EXPECT_GE(accepted, 0);
    Socket::Close(accepted);
    editor.thread.join();
    EXPECT_TRUE(editor.offerMatched.load());
    EXPECT_TRUE(editor.identification.empty());
}

TEST_F(PlayerConnectionTest, ConnectModeWithoutAnEditorWarnsAndListens)
{
    PlayerConnection::SetEditorPortsForTests(nettest::ClosedPort(), 1);
    const std::string address = "127.0.0.1:" + std::to_string(nettest::ClosedPort());
    ConfigureListener(false, {"-player-connection-mode", "connect", "-player-connection-ip", address.c_str()});
    LogCapture log;
    log.Expect(LogType_Warning, "Direct connection to host time out.");
    Start();
    EXPECT_FALSE(Player().HasConnections());
    EXPECT_TRUE(Player().IsListening());
    EXPECT_EQ(Player().GetMode(), PlayerConnectionInitiateMode::Listen);
}

TEST_F(PlayerConnectionTest, AfterNoFurtherConnectionsNothingIsAccepted)
{
    ConfigureListener();
    Start();
    ToolPeer* tool = ConnectTool();
    tool->SendFrame(ConnectionMessageID::kNoFutherConnections);
    ASSERT_TRUE(PollUntil([] { return !Player().IsEnabled(); }));
    const int late = Socket::Connect("127.0.0.1", Player().GetListenPort(), 2000, false, true);
    EXPECT_GE(late, 0);
    for (int i = 0; i < 50; ++i)
    {
        DevConnectionsPoll(14);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Player().GetConnectionCount(), 1);
    Socket::Close(late);
}

TEST_F(PlayerConnectionTest, FilesGoToTheToolWithNameAndPrefix)
{
    ConfigureListener();
    Start();
    ToolPeer* tool = ConnectTool();
    ASSERT_TRUE(TransferFileOverPlayerConnection(core::string("shot.png"), "DATA", 4, "PRE", 3));
    Frame frame;
    ASSERT_TRUE(tool->ReadFrameWithId(ConnectionMessageID::kFileTransferMessage, frame));
    ASSERT_EQ(frame.body.size(), 4u + 8u + 4u + 7u);
    EXPECT_EQ(ReadLE32(frame.body.data()), 8u);
    EXPECT_EQ(std::string(frame.body.begin() + 4, frame.body.begin() + 12), "shot.png");
    EXPECT_EQ(ReadLE32(frame.body.data() + 12), 7u);
    EXPECT_EQ(frame.Text(16), "PREDATA");
}

TEST_F(PlayerConnectionTest, ShutdownTellsTheToolThatThePlayerQuits)
{
    ConfigureListener();
    Start();
    ToolPeer* tool = ConnectTool();
    DevConnectionsShutdown();
    EXPECT_FALSE(PlayerConnection::IsValid());
    Frame frame;
    ASSERT_TRUE(tool->ReadFrameWithId(ConnectionMessageID::kApplicationQuitMessage, frame));
    EXPECT_TRUE(tool->WaitClosed());
}

TEST_F(PlayerConnectionTest, PausingClosesEveryConnectionAndResumingRestoresThem)
{
    // Connections accepted on the listen port are restored through the tool's shared port.
    ServerSocket shared(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (shared.StartListening("127.0.0.1", PlayerConnection::kSharedEditorPort, false) != ServerSocket::kListenOk)
        GTEST_SKIP() << "port " << PlayerConnection::kSharedEditorPort << " is in use on this machine";

    ConfigureListener();
    Start();
    ToolPeer* first = ConnectTool();
    ToolPeer* second = ConnectTool();
    ASSERT_EQ(Player().GetConnectionCount(), 2);

    Player().SetPause(true);
    EXPECT_FALSE(Player().IsListening());
    EXPECT_FALSE(Player().HasConnections());
    for (ToolPeer* tool : {first, second})
    {
        Frame frame;
        ASSERT_TRUE(tool->ReadFrameWithId(ConnectionMessageID::kApplicationPauseMessage, frame));
        EXPECT_TRUE(tool->WaitClosed());
    }

    Player().SetPause(false);
    EXPECT_EQ(Player().GetConnectionCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        int restored = -1;
        ASSERT_TRUE(nettest::WaitUntil([&] { return (restored = shared.Accept()) >= 0; }));
        Socket::Close(restored);
    }
}

TEST_F(PlayerConnectionTest, AnnouncesItselfOnTheLoopbackInterface)
{
    Socket receiver(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_TRUE(receiver.SetReuseAddress(true));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(PlayerConnection::kAnnouncePort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(receiver.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        GTEST_SKIP() << "the announcement port " << PlayerConnection::kAnnouncePort << " cannot be bound here";
    ip_mreq membership = {};
    inet_pton(AF_INET, "225.0.0.222", &membership.imr_multiaddr);
    inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
    if (setsockopt(receiver.GetDescriptor(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) != 0)
        GTEST_SKIP() << "this machine does not let the loopback interface join multicast groups";

    ConfigureListener(true);
    Start();
    if (!Player().IsAnnouncing())
        GTEST_SKIP() << "multicast cannot be sent on the loopback interface here";
    const std::string expected = "[IP] 127.0.0.1 [Port] " + std::to_string(Player().GetListenPort()) + " ";
    std::string announcement;
    const bool arrived = nettest::WaitUntil(
        [&]
        {
            DevConnectionsPoll(14);
            char buffer[600];
            const long received = recv(receiver.GetDescriptor(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (received <= 0)
                return false;
            announcement.assign(buffer, static_cast<size_t>(received));
            return announcement.find(expected) == 0;
        },
        5.0);
    if (!arrived)
        GTEST_SKIP() << "multicast on the loopback interface is not delivered on this machine";
    EXPECT_EQ(announcement.back(), '\0');
    EXPECT_EQ(announcement.substr(0, announcement.size() - 1), std::string(Player().GetIdentificationString().c_str()));
}
