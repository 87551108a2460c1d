// A file inside an archive: reads cut at its node's end and seeks that stay inside it.
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class ArchiveReadFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int result = -1;
        reader = OpenArchiveBuffer(MakeTestArchive(files, TestBlockKind::Lz4Chunks, 500).Serialize(), result);
        ASSERT_EQ(result, 0);
    }

    const std::vector<TestFile> files = MakeTestFiles({1000, 300}, 40);
    ArchiveReaderHandle reader;
};

TEST_F(ArchiveReadFileTest, ReadsAreCutAtTheEndOfTheNode)
{
    ArchiveReadFile file(*reader, reader->GetDirectory().nodes[1]);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 300u);
    std::vector<uint8_t> read(400);
    uint64_t actual = 0;
    ASSERT_TRUE(file.Read(100, read.size(), read.data(), actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 200u);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 200, files[1].data.begin() + 100));
    EXPECT_EQ(file.Position(), 300u);
    EXPECT_TRUE(file.Read(read.size(), read.data(), actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 0u);
    EXPECT_FALSE(file.Read(301, 1, read.data(), actual, kFileReadNoFlags));
    EXPECT_FALSE(file.Write(0, 1, read.data(), actual));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Read(0, 1, read.data(), actual, kFileReadNoFlags));
}

TEST_F(ArchiveReadFileTest, SeeksStayInsideTheNode)
{
    constexpr VFS::FileOffset kMin = std::numeric_limits<VFS::FileOffset>::min();
    const std::vector<SeekCase> cases = {
        {299, kBeginning, true, 299}, {300, kBeginning, false, 50},  {-1, kBeginning, false, 50},
        {-50, kCurrent, true, 0},     {-51, kCurrent, false, 50},    {kMin, kCurrent, false, 50},
        {1, kEnding, true, 299},      {0, kEnding, false, 50},       {-1, kEnding, false, 50},
        {301, kEnding, false, 50},    {0, FileOrigin(7), false, 50},
    };
    ExpectSeeks(cases, 50,
                [this] { return std::make_unique<ArchiveReadFile>(*reader, reader->GetDirectory().nodes[1]); });
}
} // namespace
