// The read manager's steps driven by hand: order, cancellation, reads and batches, file information,
// uncached handles, cached-file closes and synchronous reads.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
typedef AsyncReadCommand Command;

class AsyncReadManagerTest : public ManualReadManagerTest
{
protected:
    // A single read of the kilobyte file into `destination`, reported to the completion log.
    void PrepareRead(Command& command, void* destination, uint64_t offset, uint64_t size)
    {
        command.path = MakeFile("kilobyte", 1024);
        command.buffer = destination;
        command.offset = offset;
        command.size = size;
        completions.Attach(command);
    }
};

TEST_F(AsyncReadManagerTest, HighPriorityCommandsGoBeforeNormalOnesEachInArrivalOrder)
{
    Command first, second, urgent;
    for (Command* command : {&first, &second, &urgent})
    {
        command->commandType = Command::kFileInfo;
        completions.Attach(*command);
    }
    urgent.priority = Command::Priority(7);
    manager.Request(&first);
    manager.Request(&second);
    EXPECT_EQ(first.GetStatus(), Command::kStatusInProgress);
    ASSERT_TRUE(Step());
    manager.Request(&urgent);
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Step());
    EXPECT_FALSE(Step());
    EXPECT_EQ(completions.Order(), (std::vector<const Command*>{&first, &urgent, &second}));
}

TEST_F(AsyncReadManagerTest, ACanceledCommandCompletesWithoutTouchingItsBuffer)
{
    char buffer[16];
    memset(buffer, 0x5A, sizeof(buffer));
    Command command;
    PrepareRead(command, buffer, 0, sizeof(buffer));
    manager.Request(&command);
    command.cancelRequested = true;
    RunAll();
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_EQ(completions.Completions()[0].status, Command::kStatusCanceled);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\x5A'));
    EXPECT_EQ(command.bytesRead, 0u);
}

struct ReadCase
{
    const char* name;
    uint64_t offset;
    uint64_t size;
    bool withBuffer;
    Command::Status status;
    uint64_t bytes;
};

const ReadCase kReadCases[] = {
    {"whole file", 0, 1024, true, Command::kStatusComplete, 1024},
    {"one byte past the end", 0, 1025, true, Command::kStatusTruncated, 1024},
    {"tail", 1000, 100, true, Command::kStatusTruncated, 24},
    {"wholly past the end", 2048, 128, true, Command::kStatusFailed, 0},
    {"at the end", 1024, 1, true, Command::kStatusFailed, 0},
    {"nothing", 512, 0, true, Command::kStatusComplete, 0},
    {"no buffer", 0, 8, false, Command::kStatusFailed, 0},
};

TEST_F(AsyncReadManagerTest, AReadReportsWhatItDelivered)
{
    for (const ReadCase& c : kReadCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer(c.size + 1, '\0');
        Command command;
        PrepareRead(command, c.withBuffer ? buffer.data() : nullptr, c.offset, c.size);
        const size_t before = completions.Count();
        manager.Request(&command);
        RunAll();
        ASSERT_EQ(completions.Count(), before + 1);
        EXPECT_EQ(completions.Completions().back().status, c.status);
        EXPECT_EQ(command.bytesRead, c.bytes);
        EXPECT_EQ(std::vector<uint64_t>(command.bytesReadPerRead.begin(), command.bytesReadPerRead.end()),
                  std::vector<uint64_t>{c.bytes});
        EXPECT_EQ(std::string(buffer.data(), c.bytes), PatternBytes(c.bytes, c.offset));
    }
}

TEST_F(AsyncReadManagerTest, AnEmptyPathFailsQuietly)
{
    char buffer[4];
    Command command;
    PrepareRead(command, buffer, 0, sizeof(buffer));
    command.path.clear();
    manager.Request(&command);
    RunAll();
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_EQ(completions.Completions()[0].status, Command::kStatusFailed);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(AsyncReadManagerTest, AMissingFileFailsWithAnError)
{
    const std::string missing = temp.Path("missing");
    log.Expect(LogType_Error, "Could not open file");
    char buffer[4];
    Command command;
    PrepareRead(command, buffer, 0, sizeof(buffer));
    command.path = EnginePath(missing);
    manager.Request(&command);
    RunAll();
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_EQ(completions.Completions()[0].status, Command::kStatusFailed);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"Could not open file " + missing + " for read\n"});
}

struct BatchCase
{
    const char* name;
    std::vector<ReadCommand> reads;
    Command::Status status;
    std::vector<uint64_t> perRead;
};

TEST_F(AsyncReadManagerTest, ABatchReadsEveryEntryAndReportsTheWorstStatus)
{
    char a[16], b[16], c[16];
    const BatchCase cases[] = {
        {"all whole", {{a, 0, 16}, {b, 512, 16}}, Command::kStatusComplete, {16, 16}},
        {"one truncated", {{a, 0, 16}, {b, 1020, 16}}, Command::kStatusTruncated, {16, 4}},
        {"one failed", {{a, 1020, 16}, {b, 4096, 16}, {c, 8, 8}}, Command::kStatusFailed, {4, 0, 8}},
        {"one without buffer", {{a, 0, 16}, {nullptr, 16, 16}}, Command::kStatusFailed, {16, 0}},
        {"empty", {}, Command::kStatusComplete, {}},
    };
    for (const BatchCase& batchCase : cases)
    {
        SCOPED_TRACE(batchCase.name);
        std::vector<ReadCommand> reads = batchCase.reads;
        ReadCommandArray batch = {reads.data(), int32_t(reads.size())};
        Command command;
        PrepareRead(command, nullptr, 0, 0);
        command.readCommands = &batch;
        manager.Request(&command);
        RunAll();
        EXPECT_EQ(completions.Completions().back().status, batchCase.status);
        const std::vector<uint64_t> perRead(command.bytesReadPerRead.begin(), command.bytesReadPerRead.end());
        EXPECT_EQ(perRead, batchCase.perRead);
        uint64_t total = 0;
        for (size_t i = 0; i < reads.size(); ++i)
        {
            total += perRead[i];
            if (reads[i].buffer != nullptr)
            {
                EXPECT_EQ(std::string(static_cast<char*>(reads[i].buffer), perRead[i]),
                          PatternBytes(perRead[i], reads[i].offset));
            }
        }
        EXPECT_EQ(command.bytesRead, total);
    }
}

TEST_F(AsyncReadManagerTest, AMalformedBatchFailsWithoutOpeningTheFile)
{
    ReadCommand read = {nullptr, 0, 16};
    const ReadCommandArray batches[] = {{&read, -1}, {nullptr, 2}};
    for (const ReadCommandArray& malformed : batches)
    {
        ReadCommandArray batch = malformed;
        Command command;
        PrepareRead(command, nullptr, 0, 0);
        command.readCommands = &batch;
        const uint64_t opens = FileAccessor::ms_Stats.openCalls;
        manager.Request(&command);
        RunAll();
        EXPECT_EQ(completions.Completions().back().status, Command::kStatusFailed);
        EXPECT_EQ(FileAccessor::ms_Stats.openCalls, opens);
        EXPECT_TRUE(command.bytesReadPerRead.empty());
        EXPECT_EQ(command.bytesRead, 0u);
    }
}

TEST_F(AsyncReadManagerTest, FileInformationOfPresentAndMissingFiles)
{
    FileInfoResult present = {-1, kFileStateAbsent}, missing = {-1, kFileStateExists};
    Command presentCommand(Command::kFileInfo), missingCommand(Command::kFileInfo);
    presentCommand.path = MakeFile("sized", 300);
    presentCommand.fileInfoResult = &present;
    missingCommand.path = EnginePath(temp.Path("absent"));
    missingCommand.fileInfoResult = &missing;
    manager.Request(&presentCommand);
    manager.Request(&missingCommand);
    RunAll();
    EXPECT_EQ(presentCommand.GetStatus(), Command::kStatusComplete);
    EXPECT_TRUE(presentCommand.fileExists);
    EXPECT_EQ(presentCommand.fileSize, 300u);
    EXPECT_EQ(present.fileSize, 300);
    EXPECT_EQ(present.fileState, kFileStateExists);
    EXPECT_EQ(missingCommand.GetStatus(), Command::kStatusComplete);
    EXPECT_FALSE(missingCommand.fileExists);
    EXPECT_EQ(missingCommand.fileSize, 0u);
    EXPECT_EQ(missing.fileSize, 0);
    EXPECT_EQ(missing.fileState, kFileStateAbsent);
}

TEST_F(AsyncReadManagerTest, CommandsWithoutAnOperationFail)
{
    for (int type : {2, 7, 1000})
    {
        Command command{Command::CommandType(type)};
        command.path = MakeFile("any", 8);
        manager.Request(&command);
        RunAll();
        EXPECT_EQ(command.GetStatus(), Command::kStatusFailed) << "type " << type;
    }
}

class UncachedHandleTest : public ManualReadManagerTest
{
protected:
    Command::Status Run(Command::CommandType type, uint64_t id, const core::string& path = core::string())
    {
        Command command(type);
        command.fileHandleId = id;
        command.path = path;
        manager.Request(&command);
        RunAll();
        return command.GetStatus();
    }
    // Reads the first `size` bytes through the handle.
    Command::Status ReadThrough(uint64_t id, std::string& bytes, uint64_t size = 8)
    {
        bytes.assign(size, '\0');
        Command command;
        command.fileHandleId = id;
        command.buffer = bytes.data();
        command.size = size;
        manager.Request(&command);
        RunAll();
        return command.GetStatus();
    }
};

TEST_F(UncachedHandleTest, AHandleIsOpenedReadAndClosed)
{
    const core::string path = MakeFile("handled", 64);
    const uint64_t closes = FileAccessor::ms_Stats.successfulCloses;
    ASSERT_EQ(Run(Command::kOpenUncachedHandle, 7, path), Command::kStatusComplete);
    std::string bytes;
    EXPECT_EQ(ReadThrough(7, bytes), Command::kStatusComplete);
    EXPECT_EQ(bytes, PatternBytes(8));
    EXPECT_EQ(Run(Command::kCloseUncachedHandle, 7), Command::kStatusComplete);
    EXPECT_EQ(FileAccessor::ms_Stats.successfulCloses - closes, 1u);
    EXPECT_EQ(ReadThrough(7, bytes), Command::kStatusFailed);
    // Closing an id nobody opened has nothing to do.
    EXPECT_EQ(Run(Command::kCloseUncachedHandle, 8), Command::kStatusComplete);
}

TEST_F(UncachedHandleTest, AMissingFileIsNotRegistered)
{
    log.Expect(LogType_Error, "Could not open file FileDoesNotExist for read");
    EXPECT_EQ(Run(Command::kOpenUncachedHandle, 3, "FileDoesNotExist"), Command::kStatusFailed);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"Could not open file FileDoesNotExist for read\n"});
    std::string bytes;
    EXPECT_EQ(ReadThrough(3, bytes), Command::kStatusFailed);
}

TEST_F(UncachedHandleTest, AnIdInUseKeepsItsFile)
{
    ASSERT_EQ(Run(Command::kOpenUncachedHandle, 4, MakeFile("first", 16)), Command::kStatusComplete);
    WriteRawFile(temp.Path("second"), "other bytes.");
    EXPECT_EQ(Run(Command::kOpenUncachedHandle, 4, EnginePath(temp.Path("second"))), Command::kStatusFailed);
    std::string bytes;
    EXPECT_EQ(ReadThrough(4, bytes), Command::kStatusComplete);
    EXPECT_EQ(bytes, PatternBytes(8));
}

TEST_F(UncachedHandleTest, AHandleThatFailsToCloseStaysRegistered)
{
    MountedCloseCountingHandler handler;
    ASSERT_EQ(Run(Command::kOpenUncachedHandle, 5, "closing:/a"), Command::kStatusComplete);
    handler.failCloses = true;
    log.Expect(LogType_Error, "Could not close file at file handle id 5");
    log.Expect(LogType_Error, "Closing file closing:/a");
    EXPECT_EQ(Run(Command::kCloseUncachedHandle, 5), Command::kStatusFailed);
    EXPECT_EQ(log.Texts(LogType_Error),
              (std::vector<std::string>{"Closing file closing:/a\n", "Could not close file at file handle id 5\n"}));
    handler.failCloses = false;
    // The entry stays; its file is closed already, so the next close only removes it.
    EXPECT_EQ(Run(Command::kCloseUncachedHandle, 5), Command::kStatusComplete);
    EXPECT_TRUE(handler.closed.empty());
    EXPECT_EQ(Run(Command::kOpenUncachedHandle, 5, "closing:/b"), Command::kStatusComplete);
    // Before the handler goes.
    EXPECT_EQ(Run(Command::kCloseUncachedHandle, 5), Command::kStatusComplete);
}

TEST_F(UncachedHandleTest, TheManagerClosesTheHandlesStillOpenWhenDestroyed)
{
    MountedCloseCountingHandler handler;
    {
        AsyncReadManagerThreaded local(kMemFile);
        AsyncReadManagerThreaded::CommandList localNormal(kMemFile), localHigh(kMemFile);
        Command first(Command::kOpenUncachedHandle), second(Command::kOpenUncachedHandle);
        first.fileHandleId = 1;
        first.path = "closing:/one";
        second.fileHandleId = 2;
        second.path = "closing:/two";
        local.Request(&first);
        local.Request(&second);
        while (local.PumpRequests(localNormal, localHigh))
        {
        }
        ASSERT_EQ(first.GetStatus(), Command::kStatusComplete);
        ASSERT_EQ(second.GetStatus(), Command::kStatusComplete);
        EXPECT_TRUE(handler.closed.empty());
    }
    EXPECT_EQ(handler.closed, (std::set<std::string>{"closing:/one", "closing:/two"}));
}

TEST_F(AsyncReadManagerTest, AClosedCachedFileIsOpenedAgainByTheNextRead)
{
    char buffer[8];
    Command read;
    PrepareRead(read, buffer, 0, sizeof(buffer));
    Command close(Command::kCloseCachedFile);
    close.path = read.path;
    const uint64_t opens = FileAccessor::ms_Stats.successfulOpens;
    for (Command* command : {&read, &read, &close, &read})
    {
        manager.Request(command);
        RunAll();
    }
    EXPECT_EQ(close.GetStatus(), Command::kStatusComplete);
    EXPECT_EQ(FileAccessor::ms_Stats.successfulOpens - opens, 2u);
    EXPECT_EQ(read.bytesRead, 3 * sizeof(buffer));
}

TEST_F(AsyncReadManagerTest, ASynchronousReadDeliversOnTheCallersThreadAndReplacesTheByteCount)
{
    std::vector<char> buffer(1100);
    Command command;
    PrepareRead(command, buffer.data(), 0, 1024);
    manager.SyncRequest(&command);
    command.size = 1025;
    manager.SyncRequest(&command);
    const std::vector<CompletionLog::Completion> done = completions.Completions();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].status, Command::kStatusComplete);
    EXPECT_EQ(done[1].status, Command::kStatusTruncated);
    EXPECT_EQ(done[1].thread, CurrentThread::GetID());
    EXPECT_EQ(command.bytesRead, 1024u);
    EXPECT_EQ(std::string(buffer.data(), 1024), PatternBytes(1024));
    // Nothing was queued.
    EXPECT_FALSE(Step());
}

TEST_F(AsyncReadManagerTest, ASynchronousReadWithoutFileOrBufferFails)
{
    Command command;
    PrepareRead(command, nullptr, 0, 16);
    manager.SyncRequest(&command);
    command.path.clear();
    char buffer[16];
    command.buffer = buffer;
    manager.SyncRequest(&command);
    const std::vector<CompletionLog::Completion> done = completions.Completions();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].status, Command::kStatusFailed);
    EXPECT_EQ(done[1].status, Command::kStatusFailed);
    EXPECT_EQ(command.bytesRead, 0u);
}

class ReadCountersTest : public AsyncReadManagerTest
{
protected:
    FileCountersScope counters;
};

TEST_F(ReadCountersTest, ReadSizesAreCountedForTheSubsystemThatAsked)
{
    const struct
    {
        AssetSubsystem subsystem;
        const char* counter;
    } cases[] = {
        {kAssetSubsystemOther, "Other Reads"},
        {kAssetSubsystemTexture, "Texture Reads"},
        {kAssetSubsystemVirtualTexture, "Virtual Texture Reads"},
        {kAssetSubsystemMesh, "Mesh Reads"},
        {kAssetSubsystemAudio, "Audio Reads"},
        {kAssetSubsystemScripts, "Scripting Reads"},
        {kAssetSubsystemEntitiesScene, "Entities Reads"},
        {kAssetSubsystemEntitiesStreamBinaryReader, "Entities Reads"},
        {kAssetSubsystemFileInfo, "Other Reads"},
        {kAssetSubsystemContentLoading, "Other Reads"},
        {AssetSubsystem(42), "Other Reads"},
    };
    char buffer[2048];
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.counter);
        Command command;
        // The counted size is the size asked for, not the bytes delivered.
        PrepareRead(command, buffer, 0, 2000);
        command.assetContext.subsystem = c.subsystem;
        const uint64_t before = FileCountersScope::Value(profiling::kProfilerCategoryLoading, c.counter);
        manager.Request(&command);
        RunAll();
        EXPECT_EQ(FileCountersScope::Value(profiling::kProfilerCategoryLoading, c.counter) - before, 2000u);
    }
}
} // namespace
