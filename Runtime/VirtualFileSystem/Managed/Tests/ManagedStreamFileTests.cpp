// A script's stream read as a file: buffered refills, lazy seeks, what the stream's misbehaviour
// does to a read, and an archive read from a stream.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedStreamFile.h"
#include "Runtime/VirtualFileSystem/Managed/Tests/ScriptStreamTestSupport.h"

namespace
{
std::vector<uint8_t> StreamBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 131 + i / 256);
    return bytes;
}

class ManagedStreamFileTest : public ScriptingManagerTest
{
protected:
    // A file over a stream of `size` bytes.
    ManagedStreamFile& Open(size_t size, uint32_t bufferSize = 0)
    {
        stream = std::make_unique<ScriptStream>(StreamBytes(size));
        file = std::make_unique<ManagedStreamFile>(stream->Managed(), scripting_domain_get(), bufferSize);
        return *file;
    }
    // `size` bytes at `position`, which must be what the stream holds there.
    void ExpectRead(uint64_t position, uint64_t size)
    {
        std::vector<uint8_t> buffer(size);
        uint64_t bytesRead = 0;
        ASSERT_TRUE(file->Read(position, size, buffer.data(), bytesRead, kFileReadNoFlags));
        ASSERT_EQ(bytesRead, size);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), stream->bytes.begin() + std::ptrdiff_t(position)));
    }
    bool Read(uint64_t position, uint64_t size, uint64_t& bytesRead)
    {
        std::vector<uint8_t> buffer(size);
        return file->Read(position, size, buffer.data(), bytesRead, kFileReadNoFlags);
    }

    LogCapture log;
    std::unique_ptr<ScriptStream> stream;
    std::unique_ptr<ManagedStreamFile> file;
};

TEST_F(ManagedStreamFileTest, EachRefillIsOneManagedReadOfTheBuffer)
{
    Open(100000);
    ExpectRead(0, 10);
    EXPECT_EQ(stream->reads, 1);
    EXPECT_EQ(stream->seeks, 1);
    ExpectRead(10, 32000);
    EXPECT_EQ(stream->reads, 1);
    // Past the first 32 KiB: the next buffer follows without a seek.
    ExpectRead(32000, 40000);
    EXPECT_EQ(stream->reads, 3);
    EXPECT_EQ(stream->seeks, 1);
    EXPECT_EQ(file->Position(), 72000u);
}

TEST_F(ManagedStreamFileTest, SeeksMoveOnlyThePositionUntilARefillNeedsThem)
{
    Open(100000);
    ExpectRead(0, 1);
    const struct
    {
        VFS::FileOffset offset;
        FileOrigin origin;
        VFS::FileSize position;
    } seeks[] = {{100, kBeginning, 100}, {-40, kCurrent, 60}, {-100, kCurrent, 0}, {-10, kEnding, 99990}};
    for (const auto& seek : seeks)
    {
        EXPECT_TRUE(file->Seek(seek.offset, seek.origin));
        EXPECT_EQ(file->Position(), seek.position);
    }
    EXPECT_EQ(stream->seeks, 1);
    EXPECT_EQ(stream->lengths, 1);
    EXPECT_EQ(file->Size(), 100000u);
    EXPECT_EQ(stream->lengths, 1);

    // Inside the buffer: served from it.
    file->Seek(5, kBeginning);
    uint8_t byte = 0;
    uint64_t bytesRead = 0;
    ASSERT_TRUE(file->Read(1, &byte, bytesRead, kFileReadNoFlags));
    EXPECT_EQ(byte, stream->bytes[5]);
    EXPECT_EQ(stream->reads, 1);
    // Outside it: the stream is sought there first.
    ExpectRead(90000, 100);
    EXPECT_EQ(stream->seeks, 2);
    EXPECT_EQ(stream->reads, 2);
}

TEST_F(ManagedStreamFileTest, ReadingNothingCallsNothing)
{
    Open(100);
    uint64_t bytesRead = 7;
    EXPECT_TRUE(Read(0, 0, bytesRead));
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(stream->reads + stream->seeks + stream->lengths, 0);
}

TEST_F(ManagedStreamFileTest, AShortStreamGivesWhatItHas)
{
    Open(100, 64);
    uint64_t bytesRead = 0;
    EXPECT_TRUE(Read(40, 100, bytesRead));
    EXPECT_EQ(bytesRead, 60u);
    EXPECT_FALSE(Read(100, 10, bytesRead));
    EXPECT_EQ(bytesRead, 0u);
}

TEST_F(ManagedStreamFileTest, AStreamThatMisbehavesFailsTheRead)
{
    const struct
    {
        const char* name;
        void (*breakIt)(ScriptStream&);
        const char* message;
    } cases[] = {
        {"reports more than asked", [](ScriptStream& s) { s.extraReported = 1; },
         "ManagedStreamFile: stream Read returned more bytes read 4097 than requested 4096"},
        {"throws on read", [](ScriptStream& s) { s.throwOnRead = true; }, "the stream broke"},
        {"throws on seek", [](ScriptStream& s) { s.throwOnSeek = true; }, "the stream cannot seek"},
        // Every refill would seek again and land elsewhere again.
        {"lands elsewhere", [](ScriptStream& s) { s.seekSkew = 3; }, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture caseLog;
        if (c.message[0] != '\0')
            caseLog.Expect(LogType_Error, c.message);
        Open(10000, 4096);
        c.breakIt(*stream);
        uint64_t bytesRead = 9;
        EXPECT_FALSE(Read(0, 50, bytesRead));
        EXPECT_EQ(bytesRead, 0u);
        EXPECT_LE(stream->reads, 1);
    }
}

TEST_F(ManagedStreamFileTest, AClosedFileHasNoStreamToAsk)
{
    Open(100);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsOpen());
    log.Expect(LogType_Error, "ManagedStreamFile: Stream Seek method is not valid");
    log.Expect(LogType_Error, "ManagedStreamFile: Stream Size method is not valid");
    uint64_t bytesRead = 0;
    EXPECT_FALSE(Read(0, 10, bytesRead));
    EXPECT_EQ(file->Size(), 0u);
    uint64_t written = 5;
    EXPECT_FALSE(file->Write(1, "x", written));
    EXPECT_EQ(written, 0u);
}

TEST_F(ManagedStreamFileTest, AnArchiveIsReadFromAScriptStream)
{
    const std::vector<TestFile> files = MakeTestFiles({70000, 300, 5000}, 7);
    const std::vector<uint8_t> archive = MakeTestArchive(files, TestBlockKind::Lz4Chunks, 16384).Serialize();
    ScriptStream source(archive);
    FileSystemEntry entry =
        ManagedStreamFile::CreateFileSystemEntry(kMemFile, source.Managed(), scripting_domain_get(), 0);
    ArchiveReaderHandle reader(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile));
    ASSERT_EQ(reader->Initialize(entry, 0, false, true), 0);
    ASSERT_EQ(reader->GetDirectory().nodes.size(), files.size());
    EXPECT_EQ(ReadAllData(*reader), ConcatenatedData(files));
    EXPECT_GT(source.reads, 1);
}
} // namespace
