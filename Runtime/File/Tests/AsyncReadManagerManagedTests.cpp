// The scripts' asynchronous reads on the engine's read manager: reads by path and through file
// handles, their results, and the handle rules that keep old handles away from recycled records.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/AsyncReadManagerManaged.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"

namespace
{
typedef AsyncReadManagerManaged Managed;
typedef AsyncReadCommand Command;

class AsyncReadManagerManagedTest : public jobtest::JobSystemTest
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void SetUp() override
    {
        StartJobSystem(2, 1);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        JobSystemTest::TearDown();
    }

    core::string MakeFile(const char* name, size_t size)
    {
        WriteRawFile(temp.Path(name), PatternBytes(size));
        return EnginePath(temp.Path(name));
    }
    core::string MissingFile() { return EnginePath(temp.Path("missing")); }

    static Managed::ReadHandle ReadOf(const core::string& path, ReadCommand* commands, uint32_t count)
    {
        return Managed::Read(path, commands, count, core::string("asset"), 28, kAssetSubsystemTexture);
    }
    static void Wait(const JobFence& fence) { SyncFenceNoClear(fence); }
    static Command::Status Finished(Managed::ReadHandle handle)
    {
        Wait(Managed::GetJobHandle(handle));
        return Managed::GetReadStatus(handle);
    }
    static Managed::ManagedFileHandle OpenAndWait(const core::string& path)
    {
        const Managed::ManagedFileHandle file = Managed::ScheduleOpenRequest(path);
        Wait(Managed::GetJobFenceFromManagedHandle(file));
        return file;
    }

    TemporaryDirectory temp;
};

TEST_F(AsyncReadManagerManagedTest, AReadDeliversEachCommandsBytesAndCounts)
{
    const core::string path = MakeFile("data", 100);
    char first[10];
    char second[30];
    ReadCommand commands[] = {{first, 0, 10}, {second, 80, 30}};
    const Managed::ReadHandle handle = ReadOf(path, commands, 2);
    // The record keeps its own copy: the caller's list may go at once.
    commands[0] = ReadCommand{nullptr, 0, 0};

    EXPECT_EQ(Finished(handle), Command::kStatusTruncated);
    EXPECT_EQ(std::string(first, 10), PatternBytes(10));
    EXPECT_EQ(std::string(second, 20), PatternBytes(20, 80));
    EXPECT_EQ(Managed::GetReadCount(handle), 2u);
    EXPECT_EQ(Managed::GetBytesRead(handle), 30u);
    EXPECT_EQ(Managed::GetBytesReadForCommand(handle, 0), 10u);
    EXPECT_EQ(Managed::GetBytesReadForCommand(handle, 1), 20u);
    EXPECT_EQ(Managed::GetBytesReadArray(handle)[1], 20u);

    m_Log.Expect(LogType_Error,
                 "Cannot get bytes read for read command at index 2. Only 2 read commands were submitted.");
    EXPECT_EQ(Managed::GetBytesReadForCommand(handle, 2), 0u);
    EXPECT_TRUE(Managed::ReleaseReadHandle(handle));
}

TEST_F(AsyncReadManagerManagedTest, AReleasedHandleStaysInvalidWhenItsRecordIsReused)
{
    const core::string path = MakeFile("data", 16);
    char buffer[16];
    ReadCommand command{buffer, 0, 16};
    const Managed::ReadHandle old = ReadOf(path, &command, 1);
    Finished(old);
    ASSERT_TRUE(Managed::ReleaseReadHandle(old));
    EXPECT_FALSE(Managed::IsReadHandleValid(old));

    // The pool hands the record just given back to the next request, under a higher version.
    const Managed::ReadHandle next = Managed::ReadWithHandles_NativeCopy(Managed::ManagedFileHandle{}, nullptr);
    ASSERT_EQ(next.command, old.command);
    EXPECT_GT(next.version, old.version);
    EXPECT_FALSE(Managed::IsReadHandleValid(old));
    EXPECT_TRUE(Managed::IsReadHandleValid(next));

    // Nothing done through the old handle reaches the new request.
    Managed::CancelReadRequest(old);
    EXPECT_FALSE(next.command->command.cancelRequested.load());
    EXPECT_EQ(Managed::GetReadStatus(old), Command::kStatusNotRequested);
    EXPECT_FALSE(Managed::ReleaseReadHandle(old));
    EXPECT_TRUE(Managed::IsReadHandleValid(next));
    EXPECT_EQ(Managed::GetJobHandle(old).handle, 0u);

    EXPECT_EQ(Finished(next), Command::kStatusFailed);
    EXPECT_TRUE(Managed::ReleaseReadHandle(next));
    EXPECT_FALSE(Managed::ReleaseReadHandle(next));
}

TEST_F(AsyncReadManagerManagedTest, AReadIsReleasedOnlyOnceItHasCompleted)
{
    const core::string path = MakeFile("data", 16);
    const Managed::ManagedFileHandle file = OpenAndWait(path);
    char buffer[16];
    ReadCommand command{buffer, 0, 16};
    ReadCommandArray array{&command, 1};
    JobFence gate = CreateManualJobFence();
    const Managed::ReadHandle handle = Managed::ReadWithHandles_NativePtr(file, &array, gate);

    EXPECT_FALSE(Managed::IsReadComplete(handle));
    EXPECT_FALSE(Managed::ReleaseReadHandle(handle));
    EXPECT_TRUE(Managed::IsReadHandleValid(handle));

    CompleteManualJobFence(gate);
    EXPECT_EQ(Finished(handle), Command::kStatusComplete);
    EXPECT_EQ(std::string(buffer, 16), PatternBytes(16));
    EXPECT_TRUE(Managed::ReleaseReadHandle(handle));
    Wait(Managed::ScheduleCloseRequest(file, JobFence()));
}

TEST_F(AsyncReadManagerManagedTest, ACanceledReadThatHadNotStartedReportsCanceled)
{
    const core::string path = MakeFile("data", 16);
    const Managed::ManagedFileHandle file = OpenAndWait(path);
    char buffer[16];
    ReadCommand command{buffer, 0, 16};
    ReadCommandArray array{&command, 1};
    JobFence gate = CreateManualJobFence();
    const Managed::ReadHandle handle = Managed::ReadWithHandles_NativePtr(file, &array, gate);
    EXPECT_EQ(Managed::GetReadCount(handle), 0u);
    Managed::CancelReadRequest(handle);
    CompleteManualJobFence(gate);
    EXPECT_EQ(Finished(handle), Command::kStatusCanceled);
    EXPECT_TRUE(Managed::ReleaseReadHandle(handle));
    Wait(Managed::ScheduleCloseRequest(file, JobFence()));
}

TEST_F(AsyncReadManagerManagedTest, AFileHandleReadsUntilClosedAndClosesOnce)
{
    const core::string path = MakeFile("data", 64);
    const Managed::ManagedFileHandle file = OpenAndWait(path);
    EXPECT_EQ(Managed::GetFileStatusFromManagedHandle(file), Managed::kFileStatusOpen);

    char buffer[8];
    ReadCommand command{buffer, 40, 8};
    ReadCommandArray array{&command, 1};
    const Managed::ReadHandle read = Managed::ReadWithHandles_NativeCopy(file, &array);
    EXPECT_EQ(Finished(read), Command::kStatusComplete);
    EXPECT_EQ(std::string(buffer, 8), PatternBytes(8, 40));
    Managed::ReleaseReadHandle(read);

    const JobFence closed = Managed::ScheduleCloseRequest(file, JobFence());
    // Invalid at once, before the reader closed the file.
    EXPECT_FALSE(Managed::IsFileHandleValid(file));
    EXPECT_EQ(Managed::ScheduleCloseRequest(file, JobFence()).handle, 0u);
    Wait(closed);
    EXPECT_EQ(Managed::GetFileStatusFromManagedHandle(file), Managed::kFileStatusClosed);

    // A read through the closed handle fails without reaching the record's next owner.
    const Managed::ReadHandle late = Managed::ReadWithHandles_NativeCopy(file, &array);
    EXPECT_EQ(Finished(late), Command::kStatusFailed);
    Managed::ReleaseReadHandle(late);
}

TEST_F(AsyncReadManagerManagedTest, AFailedOpenFailsItsReads)
{
    m_Log.Expect(LogType_Error, "Could not open file");
    const Managed::ManagedFileHandle file = OpenAndWait(MissingFile());
    EXPECT_EQ(Managed::GetFileStatusFromManagedHandle(file), Managed::kFileStatusOpenFailed);
    char buffer[8];
    ReadCommand command{buffer, 0, 8};
    ReadCommandArray array{&command, 1};
    const Managed::ReadHandle read = Managed::ReadWithHandles_NativeCopy(file, &array);
    EXPECT_EQ(Finished(read), Command::kStatusFailed);
    Managed::ReleaseReadHandle(read);
    Wait(Managed::ScheduleCloseRequest(file, JobFence()));
}

TEST_F(AsyncReadManagerManagedTest, HandleIdsAreNeverZeroOrRepeated)
{
    const core::string path = MakeFile("data", 4);
    std::set<uint64_t> ids;
    for (int i = 0; i < 40; ++i)
    {
        const Managed::ManagedFileHandle file = Managed::ScheduleOpenRequest(path);
        const uint64_t id = file.command->openCommand.fileHandleId;
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(ids.insert(id).second) << id;
        Wait(Managed::ScheduleCloseRequest(file, JobFence()));
    }
}

TEST_F(AsyncReadManagerManagedTest, FileInformationOfPresentAndMissingFiles)
{
    const struct
    {
        bool present;
        FileInfoResult expected;
    } cases[] = {{true, {12, kFileStateExists}}, {false, {0, kFileStateAbsent}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.present);
        FileInfoResult result{-1, kFileStateExists};
        const Managed::ReadHandle handle =
            Managed::GetFileInfo(c.present ? MakeFile("info", 12) : MissingFile(), &result);
        EXPECT_EQ(Finished(handle), Command::kStatusComplete);
        EXPECT_EQ(result.fileSize, c.expected.fileSize);
        EXPECT_EQ(result.fileState, c.expected.fileState);
        Managed::ReleaseReadHandle(handle);
    }
}

TEST_F(AsyncReadManagerManagedTest, UnusableCommandListsFailTheRequestWithoutReading)
{
    const core::string path = MakeFile("data", 16);
    const Managed::ManagedFileHandle file = OpenAndWait(path);
    ReadCommandArray negative{nullptr, -1};
    ReadCommandArray missing{nullptr, 2};
    const Managed::ReadHandle handles[] = {
        ReadOf(path, nullptr, 3),
        Managed::ReadWithHandles_NativeCopy(file, &negative),
        Managed::ReadWithHandles_NativePtr(file, &missing, JobFence()),
        Managed::ReadWithHandles_NativePtr(file, nullptr, JobFence()),
    };
    for (const Managed::ReadHandle& handle : handles)
    {
        EXPECT_EQ(Finished(handle), Command::kStatusFailed);
        EXPECT_EQ(Managed::GetBytesRead(handle), 0u);
        Managed::ReleaseReadHandle(handle);
    }
    Wait(Managed::ScheduleCloseRequest(file, JobFence()));
}

TEST_F(AsyncReadManagerManagedTest, ClosingACachedFileCompletesItsFence)
{
    const core::string path = MakeFile("data", 16);
    char buffer[16];
    ReadCommand command{buffer, 0, 16};
    const Managed::ReadHandle read = ReadOf(path, &command, 1);
    Finished(read);
    Managed::ReleaseReadHandle(read);
    const JobFence fence = Managed::ScheduleCloseCachedFileRequest(path, JobFence());
    Wait(fence);
    EXPECT_TRUE(IsFenceDone(fence));
}
} // namespace
