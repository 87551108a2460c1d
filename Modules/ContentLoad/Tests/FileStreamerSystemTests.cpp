#include "Modules/ContentLoad/FileStreamerSystem.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/Tests/FileStreamerTestSupport.h"

namespace
{
constexpr uint32_t kMiB = 1024 * 1024;

struct PagingCase
{
    const char* name;
    uint64_t fileSize;
    uint32_t pageSize;
    std::vector<uint32_t> pageBytes;
};

class FileStreamerSystemTest : public ContentStreamingTest
{
};

TEST_F(FileStreamerSystemTest, ReadsAFileInPagesInOrderAndCompletesOnce)
{
    const PagingCase cases[] = {
        {"five MiB in two-MiB pages", 5 * kMiB, 2 * kMiB, {2 * kMiB, 2 * kMiB, kMiB}},
        {"exactly one page", 4096, 4096, {4096}},
        {"one byte over a page", 4097, 4096, {4096, 1}},
        {"empty", 0, 4096, {}},
    };
    for (const PagingCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        FileStreamerSystem system(kMemFile, 16, test.pageSize);
        const core::string path = MakeFile("paged.bin", size_t(test.fileSize));
        StreamEventRecorder recorder(false);
        FileStreamerFile file;
        system.ReadFileAsync(path, file, &StreamEventRecorder::Callback, &recorder);
        const std::vector<StreamEventRecorder::Event> events = recorder.WaitForEnd();

        ASSERT_EQ(events.size(), test.pageBytes.size() + 1);
        uint64_t offset = 0;
        for (size_t i = 0; i < test.pageBytes.size(); ++i)
        {
            EXPECT_EQ(events[i].event, kFileStreamEventPage);
            EXPECT_EQ(events[i].offset, offset);
            EXPECT_EQ(events[i].bytes, test.pageBytes[i]);
            EXPECT_EQ(events[i].page->GetBuffer()[0], uint8_t(offset % 251));
            offset += test.pageBytes[i];
        }
        EXPECT_EQ(events.back().event, kFileStreamEventComplete);
        EXPECT_EQ(file.fileSize, test.fileSize);
        EXPECT_EQ(file.issuedCount, test.pageBytes.size());
        recorder.ReleaseHeldPages();
        system.WaitForIdle();
        EXPECT_EQ(system.GetFreePageCount(), 16u);
    }
}

TEST_F(FileStreamerSystemTest, AMissingFileReportsAnErrorAndLogsItOnce)
{
    m_Log.Expect(LogType_Error, "FileStreamer could not find the file");
    FileStreamerSystem system(kMemFile, 4, 4096);
    StreamEventRecorder recorder(true);
    FileStreamerFile file;
    system.ReadFileAsync(core::string(temp.Path("absent.bin").c_str()), file, &StreamEventRecorder::Callback,
                         &recorder);
    const std::vector<StreamEventRecorder::Event> events = recorder.WaitForEnd();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kFileStreamEventError);
    system.WaitForIdle();
    EXPECT_EQ(m_Log.Count(LogType_Error), 1u);
}

// With every page held by the first file's owner, the second file can neither be read nor (once a
// page is back, since it was cancelled first) start.
TEST_F(FileStreamerSystemTest, HeldPagesStopReadingAndACancelBeforeTheFirstPageEndsTheFile)
{
    FileStreamerSystem system(kMemFile, 16, 4096);
    const core::string big = MakeFile("big.bin", 20 * 4096);
    const core::string other = MakeFile("other.bin", 4096);
    StreamEventRecorder holder(false);
    FileStreamerFile bigFile;
    system.ReadFileAsync(big, bigFile, &StreamEventRecorder::Callback, &holder);
    holder.WaitForCount(16);
    system.WaitForIdle();
    EXPECT_EQ(holder.Events().size(), 16u);
    EXPECT_EQ(bigFile.issuedCount, 16u);
    EXPECT_EQ(system.GetFreePageCount(), 0u);

    StreamEventRecorder cancelled(true);
    FileStreamerFile otherFile;
    system.ReadFileAsync(other, otherFile, &StreamEventRecorder::Callback, &cancelled);
    otherFile.cancel = true;

    // Pages come back one at a time; each lets exactly one more read go.
    holder.Events()[0].page->Release();
    holder.WaitForCount(17);
    system.WaitForIdle();
    EXPECT_EQ(bigFile.issuedCount, 17u);

    // The rest, as they arrive: each released page lets the next one be read.
    for (size_t i = 1; i < 20; ++i)
        holder.WaitForCount(i + 1)[i].page->Release();
    const std::vector<StreamEventRecorder::Event> bigEvents = holder.WaitForEnd();
    EXPECT_EQ(bigEvents.size(), 21u);
    EXPECT_EQ(bigEvents.back().event, kFileStreamEventComplete);

    const std::vector<StreamEventRecorder::Event> otherEvents = cancelled.WaitForEnd();
    ASSERT_EQ(otherEvents.size(), 1u);
    EXPECT_EQ(otherEvents[0].event, kFileStreamEventCancelled);
    EXPECT_EQ(otherFile.issuedCount, 0u);
    system.WaitForIdle();
    EXPECT_EQ(system.GetFreePageCount(), 16u);
}

TEST_F(FileStreamerSystemTest, ACancelAfterTheFirstPageHasNoEffect)
{
    FileStreamerSystem system(kMemFile, 1, 4096);
    const core::string path = MakeFile("three.bin", 3 * 4096);
    StreamEventRecorder recorder(false);
    FileStreamerFile file;
    system.ReadFileAsync(path, file, &StreamEventRecorder::Callback, &recorder);
    recorder.WaitForCount(1);
    file.cancel = true;
    for (size_t count = 1; count < 3; ++count)
    {
        recorder.Events()[count - 1].page->Release();
        recorder.WaitForCount(count + 1);
    }
    recorder.Events()[2].page->Release();
    const std::vector<StreamEventRecorder::Event> events = recorder.WaitForEnd();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back().event, kFileStreamEventComplete);
}

// A file that shrinks after its size was taken must not leave its owner waiting for bytes that
// never come: the short page is delivered and the file ends with an error.
TEST_F(FileStreamerSystemTest, AFileShorterThanItsSizeEndsWithAnError)
{
    m_Log.Expect(LogType_Error, "FileStreamer read 96 of 4096 bytes at offset 4096");
    FileStreamerSystem system(kMemFile, 1, 4096);
    const core::string holdPath = MakeFile("hold.bin", 4096);
    StreamEventRecorder holder(false);
    FileStreamerFile holdFile;
    system.ReadFileAsync(holdPath, holdFile, &StreamEventRecorder::Callback, &holder);
    holder.WaitForEnd();

    const core::string path = MakeFile("shrinks.bin", 3 * 4096);
    StreamEventRecorder recorder(true);
    FileStreamerFile file;
    system.ReadFileAsync(path, file, &StreamEventRecorder::Callback, &recorder);
    system.WaitForIdle();
    EXPECT_EQ(file.fileSize, 3u * 4096u);
    std::filesystem::resize_file(temp.Path("shrinks.bin"), 4096 + 96);
    holder.ReleaseHeldPages();

    const std::vector<StreamEventRecorder::Event> events = recorder.WaitForEnd();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1].bytes, 96u);
    EXPECT_EQ(events.back().event, kFileStreamEventError);
    system.WaitForIdle();
    EXPECT_EQ(system.GetFreePageCount(), 1u);
}
} // namespace
