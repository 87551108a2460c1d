#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
using namespace profiling::proto;

TEST(PlayerCapture, TheHostWritesACaptureOfItsRun)
{
    TemporaryDirectory temp;
    const std::string output = temp.Path("player.txt");
    const std::string command = TestPlayerPath() + " --bundle " + TestEmptyGameBundle() +
                                " -profiler-enable -profiler-log-file " + temp.Path("run") + " > " + output + " 2>&1";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    ASSERT_EQ(status, 0) << ReadRawFile(output);

    const capture::Capture capture = capture::Read(ReadRawFile(temp.Path("run.raw")));
    ASSERT_TRUE(capture.ok()) << capture.error;
    const uint64_t mainThread = capture.ThreadNamed("Main Thread");
    ASSERT_NE(mainThread, 0u);
    EXPECT_EQ(uint64_t(capture.header.mainThreadId), mainThread);
    const std::vector<capture::Message> frames = capture.Of(mainThread, kMessageFrame);
    ASSERT_EQ(frames.size(), 2u) << "the run and the shutdown";
    EXPECT_EQ(frames[0].frameIndex, 1u);
    EXPECT_EQ(frames[1].frameIndex, 2u);
    EXPECT_NE(capture.ThreadNamed("Dispatcher"), 0u);
    const std::vector<capture::Message> states = capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().enabled, 0u) << "recording was switched off at shutdown";
    EXPECT_NE(capture.MarkerId("Profiler.SessionMetadata"), 0xFFFFFFFFu);
}
} // namespace
