// The manager behind the player connection and the profiler connection, with fake tools over
// loopback: requests and their replies, malformed requests, requests from other tools, the control
// flags, local snapshots and their paths, screenshots and who may ask for them, and cancellation when
// the requester goes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/Connection/Tests/ProfilerConnectionTestSupport.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotMessages.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotScriptCallbacks.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotTestSupport.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
using namespace profiling::memory;
using conntest::Frame;
using proftest::FakeTool;

constexpr std::chrono::seconds kManagerDeadline(120);
constexpr double kWaitSeconds = 60.0;

struct Reports
{
    std::vector<std::pair<std::string, bool>> finalized;
    int screenshotsSaved = 0;
    void (*onMetadata)() = nullptr;
    std::string nestedPath;
};

Reports& Reported()
{
    static Reports reports;
    return reports;
}

std::string Flags(uint32_t flags)
{
    return std::string(reinterpret_cast<const char*>(&flags), 4);
}

bool IsSnapshotEnd(const OxlenGUID& id)
{
    return id == kSnapshotDataEndMessage || id == kSnapshotTerminateMessage ||
           id == ConnectionMessageID::kApplicationDisconnectMessage;
}

// Each test body runs on a thread of its own under a deadline; that thread creates the player
// connection and the profiler connection, so it is their main thread and polls them.
class MemorySnapshotManagerTest : public snapshottest::SnapshotFolderTest
{
protected:
    void SetUp() override
    {
        SnapshotFolderTest::SetUp();
        Reported() = Reports();
        MemoryProfilerScriptCallbacks callbacks;
        callbacks.prepareMetadata = [](dynamic_array<uint8_t>&)
        {
            if (Reported().onMetadata != nullptr)
                Reported().onMetadata();
        };
        callbacks.finalizeSnapshot = [](const core::string& path, bool success)
        { Reported().finalized.emplace_back(path.c_str(), success); };
        callbacks.saveScreenshotToDisk = [](const core::string&, bool, const uint8_t*, uint32_t, int32_t, int32_t,
                                            int32_t) { ++Reported().screenshotsSaved; };
        SetMemoryProfilerScriptCallbacks(callbacks);
        // A listening player on a free loopback port, without announcements.
        m_BootOptions = {"-player-connection-mode",      "listen", "-player-connection-listen-address", ":0",
                         "-player-connection-multicast", "0"};
        BootConfig::Init(m_BootOptions.data(), int(m_BootOptions.size()));
        m_CommandLine.Setup({"oxlen-tests"});
    }
    void TearDown() override
    {
        BootConfig::Init(nullptr, 0);
        SetMemoryProfilerScriptCallbacks(MemoryProfilerScriptCallbacks());
        SnapshotFolderTest::TearDown();
    }

    void Run(const std::function<void()>& body)
    {
        RunWithDeadline(kManagerDeadline,
                        [&]
                        {
                            StaticInitializeMemorySnapshotManager(nullptr);
                            DevConnectionsSetup setup;
                            setup.enablePlayerConnection = true;
                            DevConnectionsInitialize(setup);
                            ProfilerConnection::Initialize();
                            body();
                            ProfilerConnection::Cleanup();
                            DevConnectionsShutdown();
                            m_Tools.clear();
                            StaticCleanupMemorySnapshotManager(nullptr);
                        });
    }

    static MemorySnapshotManager& Manager() { return *GetMemorySnapshotManager(); }
    static uint32_t ConnectedTool() { return ProfilerConnection::Get()->GetConnectedProfiler(); }

    template <typename Condition>
    static bool PollUntil(Condition done)
    {
        return nettest::WaitUntil(
            [&]
            {
                DevConnectionsPoll(14);
                return done();
            },
            kWaitSeconds);
    }

    // A tool that connects and becomes the profiler connection's tool (its player info arrives).
    FakeTool& ConnectTool()
    {
        const int descriptor = Socket::Connect("127.0.0.1", PlayerConnection::Get().GetListenPort(), 2000, false, true);
        EXPECT_GE(descriptor, 0);
        m_Tools.emplace_back(new FakeTool(descriptor));
        FakeTool& tool = *m_Tools.back();
        EXPECT_TRUE(
            PollUntil([&] { return !tool.FramesWithId(ProfilerConnection::kProfilerPlayerInfoMessage).empty(); }));
        return tool;
    }

    // Sends a snapshot request; the frames that answer it, up to the end, terminate or disconnect.
    std::vector<Frame> Request(FakeTool& tool, const std::string& payload)
    {
        const size_t before = tool.Frames().size();
        tool.Send(kSnapshotRequestMessage, payload);
        std::vector<Frame> answer;
        EXPECT_TRUE(PollUntil(
            [&]
            {
                const std::vector<Frame> frames = tool.Frames();
                answer.assign(frames.begin() + before, frames.end());
                return !answer.empty() && IsSnapshotEnd(answer.back().id);
            }));
        return answer;
    }

    static std::string Chunks(const std::vector<Frame>& frames)
    {
        std::string stream;
        for (const Frame& frame : frames)
        {
            if (frame.id == kSnapshotDataChunkMessage)
            {
                EXPECT_LE(frame.body.size(), 65536u);
                stream.append(frame.body.begin(), frame.body.end());
            }
        }
        return stream;
    }

    std::vector<const char*> m_BootOptions;
    ScopedCommandLine m_CommandLine;
    std::vector<std::unique_ptr<FakeTool>> m_Tools;
};
} // namespace

TEST_F(MemorySnapshotManagerTest, ARequestStreamsTheCaptureBetweenBeginAndEnd)
{
    std::string stream;
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            const uint32_t id = ConnectedTool();
            const std::vector<Frame> frames = Request(tool, Flags(4));
            ASSERT_GE(frames.size(), 3u);
            EXPECT_EQ(frames.front().id, kSnapshotDataBeginMessage);
            EXPECT_TRUE(frames.front().body.empty());
            EXPECT_EQ(frames.back().id, kSnapshotDataEndMessage);
            // Every chunk but the last is a full stream buffer.
            for (size_t i = 1; i + 2 < frames.size(); ++i)
                EXPECT_EQ(frames[i].body.size(), 65536u) << i;
            stream = Chunks(frames);
            EXPECT_EQ(Manager().GetRequester(), id);
            EXPECT_FALSE(Manager().HasSnapshotOperation());
        });
    EXPECT_EQ(snapshottest::WordAt(stream, 0), 0xFABCED01u);
    EXPECT_EQ(snapshottest::WordAt(stream, stream.size() - 4), 0x865EEAAFu);
    // A capture for the tool has no file.
    ASSERT_EQ(Reported().finalized.size(), 1u);
    EXPECT_EQ(Reported().finalized[0], std::make_pair(std::string(), false));

    // What the tool received is a whole snapshot.
    const snapshottest::Snapshot snapshot = snapshottest::StreamToFile(stream, Path("received.snap"), false);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.Value<uint32_t>(memoryprofiling::kEntryCaptureFlags), 4u);
    EXPECT_EQ(snapshot.Count(memoryprofiling::kEntryMemoryLabelName), 166u);
}

TEST_F(MemorySnapshotManagerTest, AMalformedRequestIsAnsweredWithTerminateAndTheConnectionStays)
{
    LogCapture log;
    log.Expect(LogType_Error, "Memory snapshot request passing incorrect data.");
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            for (const std::string& payload :
                 {std::string(), std::string("abc"), std::string("abcde"), std::string(8, 'x')})
            {
                SCOPED_TRACE(payload.size());
                const std::vector<Frame> frames = Request(tool, payload);
                ASSERT_EQ(frames.size(), 1u);
                EXPECT_EQ(frames[0].id, kSnapshotTerminateMessage);
                EXPECT_EQ(PlayerConnection::Get().GetConnectionCount(), 1);
                EXPECT_FALSE(Manager().HasSnapshotOperation());
            }
            EXPECT_TRUE(Reported().finalized.empty());
            // The same tool can still ask properly.
            const std::vector<Frame> frames = Request(tool, Flags(0));
            EXPECT_EQ(frames.back().id, kSnapshotDataEndMessage);
        });
    EXPECT_EQ(log.Count(LogType_Error), 4u);
}

TEST_F(MemorySnapshotManagerTest, OnlyTheConnectedToolIsAnswered)
{
    Run(
        [&]
        {
            FakeTool& first = ConnectTool();
            FakeTool& second = ConnectTool();
            const uint32_t secondId = ConnectedTool();
            first.Send(kSnapshotRequestMessage, Flags(0));
            const std::vector<Frame> frames = Request(second, Flags(0));
            EXPECT_EQ(frames.back().id, kSnapshotDataEndMessage);
            // The first tool's request came before; a few more polls settle anything late.
            for (int i = 0; i < 20; ++i)
                DevConnectionsPoll(14);
            EXPECT_EQ(Reported().finalized.size(), 1u);
            EXPECT_EQ(Manager().GetRequester(), secondId);
            EXPECT_EQ(first.Frames().size(), 1u) << "the player info only";
        });
}

TEST_F(MemorySnapshotManagerTest, TheToolsControlFlagsRefuseAbortOrDrop)
{
    struct Case
    {
        uint32_t flags;
        std::vector<OxlenGUID> expected; // chunks left out
        bool dropped;
    };
    const std::vector<Case> cases = {
        {0x08000000, {kSnapshotTerminateMessage}, false},
        {0x10000000, {kSnapshotTerminateMessage}, false},
        {0x20000000, {kSnapshotDataBeginMessage, kSnapshotTerminateMessage}, false},
        {0x40000000, {ConnectionMessageID::kApplicationDisconnectMessage}, true},
        {0x80000000, {kSnapshotDataBeginMessage, ConnectionMessageID::kApplicationDisconnectMessage}, true},
    };
    LogCapture log;
    Run(
        [&]
        {
            for (const Case& test : cases)
            {
                SCOPED_TRACE(test.flags);
                Reported().finalized.clear();
                FakeTool& tool = ConnectTool();
                std::vector<OxlenGUID> received;
                for (const Frame& frame : Request(tool, Flags(test.flags)))
                {
                    if (frame.id != kSnapshotDataChunkMessage)
                        received.push_back(frame.id);
                }
                EXPECT_EQ(received, test.expected);
                if (test.dropped)
                {
                    // The connection goes at the next poll.
                    EXPECT_TRUE(PollUntil([&] { return tool.IsClosed(); }));
                    EXPECT_FALSE(ProfilerConnection::Get()->IsConnected());
                    EXPECT_EQ(Manager().GetRequester(), MemorySnapshotManager::kNoRequester);
                }
                EXPECT_FALSE(Manager().HasSnapshotOperation());
                ASSERT_EQ(Reported().finalized.size(), 1u);
                EXPECT_EQ(Reported().finalized[0], std::make_pair(std::string(), false));
            }
        });
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>(2, "Canceling memory snapshot due to the connection being terminated.\n"));
}

TEST_F(MemorySnapshotManagerTest, ALocalSnapshotIsWrittenAndReported)
{
    const std::string path = Path("local.snap");
    Run(
        [&]
        {
            Manager().StartOperation(4, false, core::string(path.c_str()), false);
            EXPECT_FALSE(Manager().HasSnapshotOperation());
            // Asked to stream with no tool connected, the snapshot goes to the file.
            Manager().StartOperation(0, false, core::string(Path("unstreamed.snap").c_str()), true);
        });
    ASSERT_EQ(Reported().finalized.size(), 2u);
    EXPECT_EQ(Reported().finalized[0], std::make_pair(path, true));
    const snapshottest::Snapshot snapshot = snapshottest::ReadSnapshotFile(path);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.Value<uint32_t>(memoryprofiling::kEntryCaptureFlags), 4u);
    EXPECT_TRUE(snapshot.Has(memoryprofiling::kEntryAllocatorName));
    EXPECT_TRUE(snapshottest::ReadSnapshotFile(Path("unstreamed.snap")).Ok());
}

TEST_F(MemorySnapshotManagerTest, LocalSnapshotsThatCannotStartAreReportedAsFailed)
{
    TemporaryDirectory elsewhere;
    const std::string outside = elsewhere.Path("outside.snap");
    const std::string existing = Path("existing.snap");
    const std::string earlier("\xCD\xCD\xAB\xAE keep", 9);
    WriteRawFile(existing, earlier);
    LogCapture log;
    log.Expect(LogType_Error, "Provided MemorySnapshot file path is empty, aborting snapshot operation.");
    log.Expect(LogType_Error, "is not inside the application's temporary or persistent data folder.");
    log.Expect(LogType_Error, "Failed to create memory snapshot file: " + outside);
    log.Expect(LogType_Error, "Failed to create memory snapshot file: " + existing);
    Run(
        [&]
        {
            Manager().StartOperation(0, false, core::string(), false);
            Manager().StartOperation(0, false, core::string(outside.c_str()), false);
            // Flag bit 27 refuses the file before anything at the path is touched.
            Manager().StartOperation(0x08000000, false, core::string(existing.c_str()), false);
            EXPECT_FALSE(Manager().HasSnapshotOperation());
        });
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(snapshottest::ReadWholeFile(existing), earlier);
    ASSERT_EQ(Reported().finalized.size(), 3u);
    for (const auto& report : Reported().finalized)
        EXPECT_EQ(report, std::make_pair(std::string(), false));
}

TEST_F(MemorySnapshotManagerTest, ASecondOperationWhileOneRunsDoesNothing)
{
    // Managed code is asked for metadata in the middle of the capture.
    Reported().nestedPath = Path("nested.snap");
    Reported().onMetadata = []
    { GetMemorySnapshotManager()->StartOperation(0, false, core::string(Reported().nestedPath.c_str()), false); };
    Run([&] { Manager().StartOperation(0, false, core::string(Path("outer.snap").c_str()), false); });
    EXPECT_TRUE(snapshottest::ReadSnapshotFile(Path("outer.snap")).Ok());
    EXPECT_FALSE(std::filesystem::exists(Path("nested.snap")));
    ASSERT_EQ(Reported().finalized.size(), 1u);
    EXPECT_EQ(Reported().finalized[0].first, Path("outer.snap"));
}

TEST_F(MemorySnapshotManagerTest, AScreenshotThatCannotBeCapturedIsAbortedAndTheToolTold)
{
    LogCapture log;
    log.Expect(LogType_Error, "Received a screenshot request, while there is still a screenshot operation in progress");
    log.Expect(LogType_Error, "Failed to capture screenshot, was ProfilingScreenhotOperation::CaptureScreenshot() "
                              "called before the end of the frame?");
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            Request(tool, Flags(0));
            tool.Send(kScreenshotRequestMessage, "ignored");
            ASSERT_TRUE(PollUntil([] { return GetMemorySnapshotManager()->HasScreenshotOperation(); }));
            // A second request replaces the pending one.
            tool.Send(kScreenshotRequestMessage);
            ASSERT_TRUE(PollUntil([&] { return log.Count(LogType_Error) == 1; }));
            EXPECT_TRUE(Manager().HasScreenshotOperation());

            Manager().ExecutePendingScreenshotOperation();
            EXPECT_FALSE(Manager().HasScreenshotOperation());
            EXPECT_TRUE(nettest::WaitUntil([&] { return !tool.FramesWithId(kScreenshotTerminateMessage).empty(); },
                                           kWaitSeconds));
            // Nothing pending: nothing happens.
            Manager().ExecutePendingScreenshotOperation();
        });
    EXPECT_EQ(Reported().screenshotsSaved, 0);
}

TEST_F(MemorySnapshotManagerTest, AScreenshotRequestFromAnotherPeerIsIgnored)
{
    Run(
        [&]
        {
            FakeTool& foreign = ConnectTool();
            FakeTool& tool = ConnectTool();
            // The peer's disconnect message comes after its request: once it is gone, the request
            // was handled.
            foreign.Send(kScreenshotRequestMessage);
            foreign.Send(ConnectionMessageID::kApplicationDisconnectMessage);
            ASSERT_TRUE(PollUntil([] { return PlayerConnection::Get().GetConnectionCount() == 1; }));
            EXPECT_FALSE(Manager().HasScreenshotOperation());

            tool.Send(kScreenshotRequestMessage);
            EXPECT_TRUE(PollUntil([] { return GetMemorySnapshotManager()->HasScreenshotOperation(); }));
        });
}

TEST_F(MemorySnapshotManagerTest, OnlyTheRequestersDisconnectCancelsItsOperations)
{
    LogCapture log;
    log.Expect(LogType_Warning, "Canceling screenshot due to the connection being terminated.");
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            const uint32_t id = ConnectedTool();
            Request(tool, Flags(0));
            tool.Send(kScreenshotRequestMessage);
            ASSERT_TRUE(PollUntil([] { return GetMemorySnapshotManager()->HasScreenshotOperation(); }));

            Manager().OnTargetDisconnect(id + 1000);
            EXPECT_TRUE(Manager().HasScreenshotOperation());
            EXPECT_EQ(Manager().GetRequester(), id);

            // The tool goes away.
            m_Tools.clear();
            EXPECT_TRUE(PollUntil([] { return !GetMemorySnapshotManager()->HasScreenshotOperation(); }));
            EXPECT_EQ(Manager().GetRequester(), MemorySnapshotManager::kNoRequester);
        });
}

TEST(MemorySnapshotMessages, IdentifiersReadAsTheirText)
{
    EXPECT_EQ(std::string(GUIDToString(kSnapshotRequestMessage, kMemTempAlloc).c_str()),
              "4b9386de901a4ae2bb70084edca4c7f4");
    EXPECT_EQ(std::string(GUIDToString(kScreenshotDataMessage, kMemTempAlloc).c_str()),
              "7f385f8d3fe694d8da3c677e04783104");
}
