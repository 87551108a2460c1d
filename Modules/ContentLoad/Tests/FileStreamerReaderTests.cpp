#include "Modules/ContentLoad/FileStreamerReader.h"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/FileStreamerSystem.h"
#include "Modules/ContentLoad/Tests/FileStreamerTestSupport.h"

namespace
{
constexpr uint32_t kReaderPageSize = 4096;

// Three pages of a 10000-byte file, held by the test while readers take their own references.
class FileStreamerReaderTest : public ContentStreamingTest
{
protected:
    void SetUp() override
    {
        ContentStreamingTest::SetUp();
        system = new FileStreamerSystem(kMemFile, 4, kReaderPageSize);
        path = MakeFile("reader.bin", 10000);
        system->ReadFileAsync(path, file, &StreamEventRecorder::Callback, &recorder);
        for (const StreamEventRecorder::Event& event : recorder.WaitForEnd())
        {
            if (event.page != nullptr)
                pages.push_back(event.page);
        }
        ASSERT_EQ(pages.size(), 3u);
    }
    void TearDown() override
    {
        recorder.ReleaseHeldPages();
        delete system;
        ContentStreamingTest::TearDown();
    }

    static uint8_t ByteAt(size_t offset) { return uint8_t(offset % 251); }

    FileStreamerSystem* system = nullptr;
    core::string path;
    StreamEventRecorder recorder{false};
    FileStreamerFile file;
    std::vector<FileStreamerPage*> pages;
    AtomicNodeFreeList freeList{8, kMemFile};
};

TEST_F(FileStreamerReaderTest, HandsOutThePagesItHoldsAsBlocks)
{
    FileStreamerReader reader(path, kReaderPageSize, false, nullptr, kMemFile);
    for (size_t i = 1; i < pages.size(); ++i)
        reader.AddPage(pages[i]);
    EXPECT_EQ(reader.GetFileLength(), 10000u);
    EXPECT_EQ(pages[1]->GetRefCount(), 2);

    struct BlockCase
    {
        size_t block;
        size_t bytes;
        const char* error;
    };
    const BlockCase cases[] = {
        {1, kReaderPageSize, nullptr},
        {2, 10000 - 2 * kReaderPageSize, nullptr},
        {0, 0, "FileStreamReader cannot seek backwards."},
        {3, 0, "FileStreamReader did not have block 3 cached"},
    };
    for (const BlockCase& test : cases)
    {
        SCOPED_TRACE(test.block);
        LogCapture log;
        if (test.error != nullptr)
            log.Expect(LogType_Error, test.error);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        reader.LockCacheBlock(test.block, &begin, &end);
        ASSERT_EQ(size_t(end - begin), test.bytes);
        if (test.bytes > 0)
        {
            EXPECT_EQ(begin[0], ByteAt(test.block * kReaderPageSize));
            EXPECT_EQ(end[-1], ByteAt(test.block * kReaderPageSize + test.bytes - 1));
        }
    }

    // Across the page boundary.
    uint8_t bytes[100];
    reader.DirectRead(bytes, 2 * kReaderPageSize - 50, sizeof(bytes));
    for (size_t i = 0; i < sizeof(bytes); ++i)
        ASSERT_EQ(bytes[i], ByteAt(2 * kReaderPageSize - 50 + i)) << i;
    EXPECT_FALSE(reader.HasFailed());
}

TEST_F(FileStreamerReaderTest, AStreamedReaderWaitsForPagesAndKeepsOnlyThePageBefore)
{
    FileStreamerReader reader(path, kReaderPageSize, true, &freeList, kMemFile);
    std::vector<uint8_t> firstBytes;
    uint8_t copied[200];
    size_t heldAfterLastBlock = 0;
    std::thread reading([&] {
        for (size_t block = 0; block < 3; ++block)
        {
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            reader.LockCacheBlock(block, &begin, &end);
            firstBytes.push_back(begin != end ? begin[0] : 0);
        }
        heldAfterLastBlock = reader.GetPageCount();
        reader.DirectRead(copied, 2 * kReaderPageSize - 100, sizeof(copied));
    });
    for (FileStreamerPage* page : pages)
        reader.AddPageStreamed(page);
    reader.EndStream();
    reading.join();

    EXPECT_EQ(firstBytes, (std::vector<uint8_t>{ByteAt(0), ByteAt(kReaderPageSize), ByteAt(2 * kReaderPageSize)}));
    EXPECT_EQ(heldAfterLastBlock, 2u);
    for (size_t i = 0; i < sizeof(copied); ++i)
        ASSERT_EQ(copied[i], ByteAt(2 * kReaderPageSize - 100 + i)) << i;
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(pages[0]->GetRefCount(), 1);
}

// The header of a file may promise more bytes than its pages hold: a streamed read of them must
// fail once the stream has ended instead of waiting for pages that never come.
TEST_F(FileStreamerReaderTest, AStreamedReadPastTheEndOfTheStreamFailsInsteadOfWaiting)
{
    m_Log.Expect(LogType_Error, "FileStreamReader reached the end of the stream before offset");
    struct EndCase
    {
        const char* name;
        bool direct;
    };
    const EndCase cases[] = {{"block", false}, {"direct read", true}};
    for (const EndCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        FileStreamerReader reader(path, kReaderPageSize, true, &freeList, kMemFile);
        reader.AddPageStreamed(pages[0]);
        bool empty = false;
        uint8_t bytes[16];
        memset(bytes, 0xff, sizeof(bytes));
        std::thread reading([&] {
            if (test.direct)
            {
                reader.DirectRead(bytes, kReaderPageSize - 8, sizeof(bytes));
                return;
            }
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            reader.LockCacheBlock(1, &begin, &end);
            empty = begin == end;
        });
        reader.EndStream();
        reading.join();
        EXPECT_TRUE(reader.HasFailed());
        if (test.direct)
        {
            EXPECT_EQ(bytes[0], ByteAt(kReaderPageSize - 8));
            EXPECT_EQ(bytes[15], 0);
        }
        else
        {
            EXPECT_TRUE(empty);
        }
    }
}
} // namespace
