// A running oxlen-player asked for a memory snapshot by a tool over the player connection, as a
// profiler tool would: the streamed capture reads back into a whole snapshot file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/Connection/Tests/ProfilerConnectionTestSupport.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotMessages.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotTestSupport.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Testing/TestEnvironment.h"

namespace
{
using namespace memoryprofiling;
using namespace profiling::memory;
using conntest::Frame;

class PlayerSnapshotTest : public snapshottest::SnapshotFolderTest
{
};

bool Has(const std::vector<Frame>& frames, const OxlenGUID& id)
{
    return std::any_of(frames.begin(), frames.end(), [&](const Frame& frame) { return frame.id == id; });
}

TEST_F(PlayerSnapshotTest, ASnapshotOfARunningPlayerReachesTheTool)
{
    TemporaryDirectory bundle;
    const uint16_t port = nettest::ClosedPort();
    const std::string output = bundle.Path("player.txt");
    // About ten seconds of frames: the player ends on its own once the tool is done with it.
    const std::string command = proftest::ListeningPlayerCommand(TestEmptyGameBundle(), port, "--frames 600", output);
    int status = -1;
    std::vector<Frame> frames;
    RunWithDeadline(std::chrono::seconds(120),
                    [&]
                    {
                        std::thread player([&] { status = std::system(command.c_str()); });
                        const int descriptor = proftest::ConnectToStartingPlayer(port);
                        if (descriptor >= 0)
                        {
                            proftest::FakeTool tool(descriptor);
                            // The player info says the profiler connection, and with it the snapshot
                            // request's handler, is in place.
                            nettest::WaitUntil(
                                [&] { return Has(tool.Frames(), ProfilerConnection::kProfilerPlayerInfoMessage); },
                                60.0);
                            const uint32_t flags = 4; // native allocations
                            tool.Send(kSnapshotRequestMessage, std::string(reinterpret_cast<const char*>(&flags), 4));
                            nettest::WaitUntil(
                                [&]
                                {
                                    const std::vector<Frame> received = tool.Frames();
                                    return Has(received, kSnapshotDataEndMessage) ||
                                           Has(received, kSnapshotTerminateMessage) || tool.IsClosed();
                                },
                                60.0);
                            frames = tool.Frames();
                        }
                        player.join();
                        ASSERT_GE(descriptor, 0) << "the player never listened";
                    });
    ASSERT_EQ(status, 0) << ReadRawFile(output);
    ASSERT_TRUE(Has(frames, kSnapshotDataBeginMessage)) << ReadRawFile(output);
    ASSERT_TRUE(Has(frames, kSnapshotDataEndMessage)) << ReadRawFile(output);
    ASSERT_FALSE(Has(frames, kSnapshotTerminateMessage));

    std::string stream;
    for (const Frame& frame : frames)
    {
        if (frame.id == kSnapshotDataChunkMessage)
            stream.append(frame.body.begin(), frame.body.end());
    }
    const snapshottest::Snapshot snapshot = snapshottest::StreamToFile(stream, Path("player.snap"), false);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.chapterCount, 88u);
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryVersion), 16u);
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryCaptureFlags), 4u);

    // Every label is named, with its bytes and the allocator that serves it, which is among those
    // reported (small blocks of a label may sit in the shared bucket allocator instead); the
    // player holds memory in both views.
    const auto labelNames = snapshot.Entries(kEntryMemoryLabelName);
    const auto labelBytes = snapshot.Values<uint64_t>(kEntryMemoryLabelAllocatedBytes);
    const auto labelAllocators = snapshot.Values<uint32_t>(kEntryMemoryLabelAllocatorIdentifier);
    ASSERT_FALSE(labelNames.empty());
    ASSERT_EQ(labelBytes.size(), labelNames.size());
    ASSERT_EQ(labelAllocators.size(), labelNames.size());
    EXPECT_NE(std::find(labelNames.begin(), labelNames.end(), "Default"), labelNames.end());
    const auto allocatorIds = snapshot.Values<uint32_t>(kEntryAllocatorIdentifier);
    const auto allocatorNames = snapshot.Entries(kEntryAllocatorName);
    const auto allocatorBytes = snapshot.Values<uint64_t>(kEntryAllocatorAllocatedBytes);
    ASSERT_FALSE(allocatorIds.empty());
    ASSERT_EQ(allocatorNames.size(), allocatorIds.size());
    ASSERT_EQ(allocatorBytes.size(), allocatorIds.size());
    uint64_t labelTotal = 0;
    for (size_t label = 0; label < labelNames.size(); ++label)
    {
        labelTotal += labelBytes[label];
        if (labelBytes[label] != 0)
        {
            EXPECT_NE(std::find(allocatorIds.begin(), allocatorIds.end(), labelAllocators[label]), allocatorIds.end())
                << labelNames[label];
        }
    }
    uint64_t allocatorTotal = 0;
    for (uint64_t bytes : allocatorBytes)
        allocatorTotal += bytes;
    EXPECT_GT(labelTotal, 0u);
    EXPECT_GT(allocatorTotal, 0u);
    // The heap walk's regions and the process's memory map came along.
    EXPECT_GT(snapshot.Count(kEntryNativeMemoryRegionName), 0u);
    EXPECT_GT(snapshot.Count(kEntrySystemMemoryRegionAddress), 0u);
}
} // namespace
