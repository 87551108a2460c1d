#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// Metadata 0x123 bytes, file 0x1000 bytes, version 9, data at 0x200, big-endian metadata.
const std::vector<uint8_t> kHeader20 = {
    0x00, 0x00, 0x01, 0x23, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
    0x00, 0x09, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00,
};
// Version 22 with 64-bit sizes: metadata 0x1_00000123, file 0x2_00000000, data at 0x1_00001000,
// little-endian metadata; the legacy fields are zero.
const std::vector<uint8_t> kHeader48 = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x23, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

SerializedFileHeaderResult ReadHeader(const std::vector<uint8_t>& bytes, SerializedFileHeader& header)
{
    return ReadSerializedFileHeader(bytes.data(), bytes.size(), header);
}

TEST(SerializedFileHeader, ReadsAndWritesBothForms)
{
    struct Case
    {
        const std::vector<uint8_t>* bytes;
        SerializedFileHeader header;
    };
    const Case cases[] = {
        {&kHeader20, {0x123, 0x1000, kHeaderAtStart, 0x200, kSerializedFileBigEndian}},
        {&kHeader48, {0x100000123ull, 0x200000000ull, kLargeFiles, 0x100001000ull, kSerializedFileLittleEndian}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.header.m_Version);
        SerializedFileHeader header = {};
        ASSERT_EQ(ReadHeader(*c.bytes, header), kSerializedFileHeaderValid);
        EXPECT_EQ(header.m_MetadataSize, c.header.m_MetadataSize);
        EXPECT_EQ(header.m_FileSize, c.header.m_FileSize);
        EXPECT_EQ(header.m_Version, c.header.m_Version);
        EXPECT_EQ(header.m_DataOffset, c.header.m_DataOffset);
        EXPECT_EQ(header.m_Endianess, c.header.m_Endianess);

        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteSerializedFileHeader(c.header, written);
        EXPECT_EQ(ToVector(written), *c.bytes);
    }
}

TEST(SerializedFileHeader, AFileSizeOfAllOnesStandsForTheLargestSize)
{
    std::vector<uint8_t> bytes = kHeader20;
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;
    SerializedFileHeader header = {};
    ASSERT_EQ(ReadHeader(bytes, header), kSerializedFileHeaderValid);
    EXPECT_EQ(header.m_FileSize, ~uint64_t(0));
}

TEST(SerializedFileHeader, RefusesVersionOneNewerVersionsAndShortOrUnsizedHeaders)
{
    auto withVersion = [](std::vector<uint8_t> bytes, uint8_t version)
    {
        bytes[11] = version;
        return bytes;
    };
    std::vector<uint8_t> unsizedMetadata = kHeader48;
    for (size_t i = 16; i < 24; ++i)
        unsizedMetadata[i] = 0xFF;
    struct Case
    {
        const char* header;
        std::vector<uint8_t> bytes;
        SerializedFileHeaderResult result;
    };
    const Case cases[] = {
        {"version 0", withVersion(kHeader20, 0), kSerializedFileHeaderValid},
        {"version 1", withVersion(kHeader20, 1), kSerializedFileHeaderInvalid},
        {"version 21", withVersion(kHeader20, 21), kSerializedFileHeaderValid},
        {"version 23", withVersion(kHeader48, 23), kSerializedFileHeaderNewerVersion},
        {"a 64-bit metadata size of all ones", unsizedMetadata, kSerializedFileHeaderInvalid},
        {"version 22 in 20 bytes", withVersion(kHeader20, 22), kSerializedFileHeaderInvalid},
        {"19 bytes", std::vector<uint8_t>(kHeader20.begin(), kHeader20.end() - 1), kSerializedFileHeaderInvalid},
    };
    for (const Case& c : cases)
    {
        SerializedFileHeader header = {};
        EXPECT_EQ(ReadHeader(c.bytes, header), c.result) << c.header;
    }
}

TEST(SerializedFileHeader, HeaderInfoOfALargeHeaderIsItsSizeAndItsMetadataSize)
{
    uint64_t headerSize = 0;
    uint64_t metadataSize = 0;
    ASSERT_TRUE(GetHeaderInfoFromData(kHeader48.data(), kHeader48.size(), headerSize, metadataSize));
    EXPECT_EQ(headerSize, 48u);
    EXPECT_EQ(metadataSize, 0x100000123ull);
    EXPECT_FALSE(GetHeaderInfoFromData(kHeader48.data(), 23, headerSize, metadataSize));
}

TEST(SerializedFileLayout, PlacesTheMetadataAfterTheHeaderOrBeforeTheEndOfOldFiles)
{
    struct Case
    {
        const char* file;
        SerializedFileHeader header;
        uint64_t start;
        uint64_t readable;
        bool valid;
        SerializedFileLayout layout;
    };
    const Case cases[] = {
        {"version 9", {0x100, 0x1000, kHeaderAtStart, 0x200, 0}, 0, 0x1000, true, {20, 16, 20, 0x100, 0x200, 0x1000}},
        {"version 22 inside a stream",
         {0x100, 0x1000, kLargeFiles, 0x1000, 0},
         8,
         0x1008,
         true,
         {48, 40, 48, 0x100, 0x1000, 0x1000}},
        {"version 8", {0x100, 0x1000, kTargetPlatform, 0, 0}, 0, 0x1000, true, {20, 0xF00, 0xF01, 0xFF, 0, 0xF00}},
        {"a file longer than the stream", {0x100, 0x1000, kLargeFiles, 0x200, 0}, 8, 0x1007, false, {}},
        {"data beyond the file", {0x100, 0x1000, kHeaderAtStart, 0x1001, 0}, 0, 0x1000, false, {}},
        {"an empty file", {0, 0, kHeaderAtStart, 0, 0}, 0, 0x1000, false, {}},
        {"a file of the largest size", {0x100, ~uint64_t(0), kLargeFiles, 0, 0}, 0, ~uint64_t(0), false, {}},
        {"metadata beyond the file", {0x1000 - 47, 0x1000, kLargeFiles, 0x200, 0}, 0, 0x1000, false, {}},
        {"an old file without an endianness byte", {0, 0x1000, kTargetPlatform, 0, 0}, 0, 0x1000, false, {}},
        {"old metadata larger than the file", {0x1001, 0x1000, kTargetPlatform, 0, 0}, 0, 0x1000, false, {}},
    };
    for (const Case& c : cases)
    {
        SerializedFileLayout layout = {};
        ASSERT_EQ(ComputeSerializedFileLayout(c.header, c.start, c.readable, layout), c.valid) << c.file;
        if (!c.valid)
            continue;
        EXPECT_EQ(layout.m_HeaderSize, c.layout.m_HeaderSize) << c.file;
        EXPECT_EQ(layout.m_EndiannessOffset, c.layout.m_EndiannessOffset) << c.file;
        EXPECT_EQ(layout.m_MetadataOffset, c.layout.m_MetadataOffset) << c.file;
        EXPECT_EQ(layout.m_MetadataSize, c.layout.m_MetadataSize) << c.file;
        EXPECT_EQ(layout.m_DataOffset, c.layout.m_DataOffset) << c.file;
        EXPECT_EQ(layout.m_DataEnd, c.layout.m_DataEnd) << c.file;
    }
}
} // namespace
