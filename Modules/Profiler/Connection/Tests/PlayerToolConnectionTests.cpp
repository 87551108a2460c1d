#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/Connection/Tests/ProfilerConnectionTestSupport.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
using namespace profiling::proto;

// The host waits for a tool at start-up; with -profiler-enable the tool receives the whole run.
TEST(PlayerToolConnection, AToolConnectedAtStartupReceivesTheRunsCapture)
{
    TemporaryDirectory temp;
    const uint16_t port = nettest::ClosedPort();
    const std::string output = temp.Path("player.txt");
    const std::string command = proftest::ListeningPlayerCommand(TestEmptyGameBundle(), port, "-profiler-enable", output);
    int status = -1;
    RunWithDeadline(std::chrono::seconds(90),
                    [&]
                    {
                        std::thread player([&] { status = std::system(command.c_str()); });
                        const int descriptor = proftest::ConnectToStartingPlayer(port);
                        std::unique_ptr<proftest::FakeTool> tool;
                        if (descriptor >= 0)
                        {
                            tool.reset(new proftest::FakeTool(descriptor));
                            nettest::WaitUntil([&] { return tool->IsClosed(); }, 60.0);
                        }
                        player.join();
                        ASSERT_GE(descriptor, 0) << "the player never listened";
                        ASSERT_TRUE(tool->IsClosed());

                        const std::vector<conntest::Frame> frames = tool->Frames();
                        ASSERT_FALSE(frames.empty());
                        EXPECT_EQ(frames.front().id, ProfilerConnection::kProfilerPlayerInfoMessage);
                        EXPECT_EQ(frames.front().body.size(), 31u);
                        const capture::Capture capture = capture::Read(tool->CaptureStream());
                        ASSERT_TRUE(capture.ok()) << capture.error;
                        const uint64_t mainThread = capture.ThreadNamed("Main Thread");
                        ASSERT_NE(mainThread, 0u);
                        EXPECT_EQ(capture.Of(mainThread, kMessageFrame).size(), 2u) << "the run and the shutdown";
                        EXPECT_FALSE(capture.Of(mainThread, kMessageAllProfilerStats).empty());
                        const std::vector<capture::Message> states =
                            capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState);
                        ASSERT_FALSE(states.empty());
                        EXPECT_EQ(states.back().enabled, 0u) << "the output was removed while recording";
                    });
    EXPECT_EQ(status, 0) << ReadRawFile(output);
}
} // namespace
