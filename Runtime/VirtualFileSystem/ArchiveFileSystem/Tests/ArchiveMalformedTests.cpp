// Archives whose tables lie are refused when they are opened: nothing is sized by a count the file
// cannot hold, no read leaves the data, and no node name is ambiguous or climbs out of its folder.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
// A small good archive to break: two files in LZ4 chunks, or raw.
TestArchive GoodArchive(TestBlockKind kind = TestBlockKind::Lz4Chunks)
{
    return MakeTestArchive(MakeTestFiles({3000, 2000}, 30), kind, 1024);
}

std::vector<uint8_t> Broken(const std::function<void(TestArchive&)>& breakIt,
                            TestBlockKind kind = TestBlockKind::Lz4Chunks)
{
    TestArchive archive = GoodArchive(kind);
    breakIt(archive);
    return archive.Serialize();
}

// The big-endian u32 at a position of the bytes.
void PatchU32(std::vector<uint8_t>& bytes, size_t position, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[position + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// The good archive with an LZ4 blocks info, its header's section sizes at bytes 32 and 36 and its
// flags at 40 (after the signature, the version, the two strings and the size).
std::vector<uint8_t> CompressedSectionBytes()
{
    TestArchive archive = GoodArchive();
    archive.blocksInfoCompression = kCompressionLz4;
    archive.engineVersion = "1.2.3";
    return archive.Serialize();
}

struct MalformedCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    int expected;
};

TEST(ArchiveMalformed, IsRefusedWhenOpened)
{
    const MalformedCase cases[] = {
        {"block count beyond the section",
         [] { return Broken([](TestArchive& a) { a.blockCountOverride = 1 << 28; }); }, kReadInvalid},
        {"node count beyond the section", [] { return Broken([](TestArchive& a) { a.nodeCountOverride = 1 << 30; }); },
         kReadInvalid},
        {"node count beyond a compressed section",
         []
         {
             return Broken(
                 [](TestArchive& a)
                 {
                     a.blocksInfoCompression = kCompressionLz4;
                     a.nodeCountOverride = 1000;
                 });
         },
         kReadInvalid},
        {"node path without its terminator",
         []
         {
             TestArchive archive = GoodArchive();
             archive.blocksInfoLast = true;
             std::vector<uint8_t> bytes = archive.Serialize();
             bytes.pop_back();
             return bytes;
         },
         kReadIncomplete},
        {"node path longer than any entry",
         [] { return Broken([](TestArchive& a) { a.nodes[0].path = std::string(2000, 'p'); }); }, kReadIncomplete},
        {"node past the end of the data", [] { return Broken([](TestArchive& a) { a.nodes[1].size += 1; }); },
         kReadInvalid},
        {"node span overflowing 64 bits",
         []
         {
             return Broken(
                 [](TestArchive& a)
                 {
                     a.nodes[1].offset = UINT64_MAX - 4;
                     a.nodes[1].size = 10;
                 });
         },
         kReadInvalid},
        {"block stored past the end of the file",
         [] { return Broken([](TestArchive& a) { a.blocks.back().compressedSize += 5000; }); }, kReadInvalid},
        {"raw block whose stored and uncompressed sizes differ",
         [] { return Broken([](TestArchive& a) { a.blocks[0].compressedSize -= 1; }, TestBlockKind::Raw); },
         kReadInvalid},
        {"absolute node path", [] { return Broken([](TestArchive& a) { a.nodes[0].path = "/etc/passwd"; }); },
         kReadInvalid},
        {"node path climbing out", [] { return Broken([](TestArchive& a) { a.nodes[0].path = "folder/../../up"; }); },
         kReadInvalid},
        {"node path climbing out with backslashes",
         [] { return Broken([](TestArchive& a) { a.nodes[0].path = "..\\up"; }); }, kReadInvalid},
        {"empty node path", [] { return Broken([](TestArchive& a) { a.nodes[0].path.clear(); }); }, kReadInvalid},
        {"repeated node path", [] { return Broken([](TestArchive& a) { a.nodes[1].path = a.nodes[0].path; }); },
         kReadInvalid},
        {"blocks info that would decompress to gigabytes",
         []
         {
             return Broken(
                 [](TestArchive& a)
                 {
                     a.blocksInfoCompression = kCompressionLz4;
                     a.uncompressedBlocksInfoSizeOverride = 3000000000ll;
                 });
         },
         kReadInvalid},
        {"compressed blocks info larger than the file",
         []
         {
             std::vector<uint8_t> bytes = CompressedSectionBytes();
             PatchU32(bytes, 32, 100000000);
             PatchU32(bytes, 36, 100000000);
             return bytes;
         },
         kReadIncomplete},
        {"blocks info compressed with an unknown type",
         []
         {
             std::vector<uint8_t> bytes = CompressedSectionBytes();
             PatchU32(bytes, 40, 0x40 | 0x200 | 9);
             return bytes;
         },
         kReadInvalid},
        {"older web header with more levels than the file holds",
         []
         {
             return ArchiveBytes()
                 .String("OxlenWeb")
                 .U32(3)
                 .String("5.x.x")
                 .String("1.0")
                 .U32(0)
                 .U32(64)
                 .U32(1)
                 .U32(0x7FFFFFFF)
                 .bytes;
         },
         kReadInvalid},
        {"older archive whose block positions go back",
         []
         {
             ArchiveBytes bytes;
             bytes.String("OxlenArchive").U64(21);
             // The directory table 48 bytes after the header.
             bytes.U32(5).String("5.x.x").String("1.0").Zeros(16).U32(0).U32(0).U32(48);
             bytes.Zeros(21 + 48 - bytes.bytes.size());
             bytes.U32(200).U32(0).U32(2).U64(0).U64(100).U64(200);
             bytes.U64(0).U32(0).U32(0).U64(100).U32(0).U32(0).U64(50).U32(0).U32(0);
             return bytes.Zeros(400).bytes;
         },
         kReadInvalid},
    };
    for (const MalformedCase& c : cases)
    {
        LogCapture log;
        if (c.expected == kReadInvalid)
            log.Expect(LogType_Error, "Unable to read header from archive file: ");
        int result = 0;
        ArchiveReaderHandle reader = OpenArchiveBuffer(c.make(), result);
        EXPECT_EQ(result, c.expected) << c.name;
        if (c.expected != kReadInvalid)
        {
            EXPECT_EQ(log.Count(LogType_Error), 0u) << c.name;
        }
    }
}

// Damaged copies of good archives of every kind, bytes flipped or cut off, with a fixed seed: each
// either is refused or reads, in whole and in pieces, without leaving its buffers (the sanitizers
// of the check and asan builds watch).
TEST(ArchiveMalformed, DamagedArchivesAreRefusedOrReadSafely)
{
    const std::vector<std::vector<uint8_t>> originals = MakeArchivesToDamage(MakeTestFiles({1500, 700}, 31));
    // Decoders may report the block types that damage makes up.
    LogCapture log;
    log.Expect(LogType_Error, "");
    int result = 0;
    ArchiveReaderHandle garbage = OpenArchiveBuffer({'O', 'x'}, result);
    std::mt19937 random(77);
    std::vector<uint8_t> buffer;
    for (int round = 0; round < 600; ++round)
    {
        const std::vector<uint8_t> bytes = DamagedCopy(originals[size_t(round) % originals.size()], round, random);
        ArchiveReaderHandle reader = OpenArchiveBuffer(bytes, result, 2, false);
        if (result != 0)
            continue;
        const uint64_t size = reader->GetUncompressedSize();
        buffer.resize(size_t(std::min<uint64_t>(size, 1 << 20)) + 1);
        uint64_t actual = 0;
        if (size <= buffer.size())
            reader->Read(0, size, buffer.data(), &actual, kFileReadNoFlags);
        EXPECT_LE(actual, size);
        for (uint64_t at = 0; at < std::min<uint64_t>(size, 1 << 20); at += 333)
        {
            reader->Read(at, std::min<uint64_t>(500, size - at), buffer.data(), &actual, FileReadFlags(round % 2));
            EXPECT_LE(actual, 500u);
        }
    }
}

TEST(ArchiveMalformed, TheUntouchedFixtureOpens)
{
    for (TestBlockKind kind : {TestBlockKind::Raw, TestBlockKind::Lz4Chunks})
    {
        int result = -1;
        ArchiveReaderHandle reader = OpenArchiveBuffer(GoodArchive(kind).Serialize(), result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ReadAllData(*reader), ConcatenatedData(MakeTestFiles({3000, 2000}, 30)));
    }
}
} // namespace
