#pragma once
// Shared by the capture and manager tests: the file system and a snapshot folder for the test's
// files, and a byte builder for streams as a player would send them.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotReader.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace snapshottest
{
// A ready memory manager and a temporary folder that counts as the application's data folder.
class SnapshotFolderTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        memoryprofiling::SetSnapshotFolders(core::string(folder.Path().c_str()), core::string());
    }
    void TearDown() override { memoryprofiling::SetSnapshotFolders(core::string(), core::string()); }

    std::string Path(const std::string& name) const { return folder.Path(name); }

    TemporaryDirectory folder;
};

// Little-endian values appended in stream order.
class StreamBuilder
{
public:
    template <typename T>
    StreamBuilder& Put(T value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    // A u32 length, then the characters.
    StreamBuilder& Text(const std::string& text)
    {
        Put(static_cast<uint32_t>(text.size()));
        bytes.append(text);
        return *this;
    }
    StreamBuilder& Zeros(size_t count)
    {
        bytes.append(count, '\0');
        return *this;
    }

    std::string bytes;
};

// A capture stream turned into a snapshot file at `path` (inside the snapshot folder), read by a
// stream-in process while a producer thread feeds the ring, as a connection would.
inline Snapshot StreamToFile(const std::string& stream, const std::string& path, bool expectFailure)
{
    RunWithDeadline(std::chrono::seconds(120),
                    [&]
                    {
                        BufferDeserializeState ring(4096, kMemMemoryProfiler);
                        std::thread producer(
                            [&]
                            {
                                size_t sent = 0;
                                while (sent < stream.size() && !ring.IsInvalid())
                                {
                                    sent += ring.Write(stream.data() + sent, stream.size() - sent);
                                    std::this_thread::yield();
                                }
                                ring.Finish();
                            });
                        MemorySnapshotFileWriter writer(kMemMemoryProfiler, 4096);
                        EXPECT_TRUE(writer.OpenFile(core::string(path.c_str()), nullptr));
                        MemorySnapshotProcess process(kMemMemoryProfiler, ring, writer);
                        dynamic_array<uint8_t> unused(kMemMemoryProfiler);
                        EXPECT_TRUE(process.Process(unused));
                        EXPECT_EQ(process.HasFailed(), expectFailure);
                        // A reader that stopped early leaves the rest unread.
                        ring.Invalidate();
                        producer.join();
                        EXPECT_TRUE(writer.Close());
                    });
    return ReadSnapshotFile(path);
}

inline uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t word = 0;
    if (offset + 4 <= bytes.size())
        memcpy(&word, bytes.data() + offset, 4);
    return word;
}
} // namespace snapshottest
