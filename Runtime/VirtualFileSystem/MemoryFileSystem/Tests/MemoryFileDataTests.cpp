// The single-block and multi-block stores: bytes written come back, in any pieces, and copies and
// borrowed buffers keep to themselves.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileSystemTestSupport.h"

namespace
{
std::vector<uint8_t> ReadAll(const MemoryFileData& data)
{
    std::vector<uint8_t> bytes(size_t(data.Size()));
    EXPECT_EQ(data.Read(0, bytes.size(), bytes.data()), bytes.size());
    return bytes;
}

TEST(MultiBlocksMemoryFileData, SmallPiecesWrittenReadBackInPiecesOrWhole)
{
    MultiBlocksMemoryFileData* data = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 64);
    const std::vector<uint8_t> source = CountingBytes(1000);
    for (size_t at = 0, piece = 1; at < source.size(); at += piece, piece = piece % 37 + 3)
    {
        const size_t count = std::min(piece, source.size() - at);
        ASSERT_EQ(data->Write(at, count, source.data() + at), count);
    }
    EXPECT_EQ(ReadAll(*data), source);
    std::vector<uint8_t> pieces(source.size());
    for (size_t at = 0; at < pieces.size(); at += 29)
        data->Read(at, 29, pieces.data() + at);
    EXPECT_EQ(pieces, source);
    uint8_t byte = 0;
    EXPECT_EQ(data->Read(1000, 1, &byte), 0u);
    EXPECT_EQ(data->Read(5000, 1, &byte), 0u);
    data->Release();
}

TEST(MultiBlocksMemoryFileData, BytesNeverWrittenReadAsZeros)
{
    MultiBlocksMemoryFileData* data = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 64);
    const uint8_t last = 7;
    ASSERT_EQ(data->Write(200, 1, &last), 1u);
    std::vector<uint8_t> expected(201, 0);
    expected[200] = 7;
    EXPECT_EQ(ReadAll(*data), expected);
    // Shortening keeps the bytes of the kept blocks; lengthening again reads what they still hold.
    data->SetLength(10);
    EXPECT_EQ(data->Size(), 10u);
    data->SetLength(201);
    EXPECT_EQ(ReadAll(*data), std::vector<uint8_t>(201, 0));
    data->Release();
}

TEST(MultiBlocksMemoryFileData, LockGivesTheWholeContentsAndACloneIsIndependent)
{
    MultiBlocksMemoryFileData* data = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 64);
    const std::vector<uint8_t> source = CountingBytes(300);
    data->Write(0, source.size(), source.data());
    void* contents = nullptr;
    ASSERT_TRUE(data->Lock(&contents));
    EXPECT_EQ(memcmp(contents, source.data(), source.size()), 0);
    data->Unlock(contents);

    MemoryFileData* copy = data->Clone();
    const uint8_t changed = 0xEE;
    copy->Write(5, 1, &changed);
    EXPECT_EQ(ReadAll(*data), source);
    std::vector<uint8_t> expected = source;
    expected[5] = changed;
    EXPECT_EQ(ReadAll(*copy), expected);
    copy->Release();
    data->Release();
}

TEST(SingleBlockMemoryFileData, ABorrowedBufferTakesWritesOnlyWithinItsSize)
{
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SingleBlockMemoryFileData* data =
        OXLEN_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, sizeof(buffer), false);
    const uint8_t bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(data->Write(6, 4, bytes), 2u);
    EXPECT_EQ(data->Write(8, 4, bytes), 0u);
    EXPECT_EQ(buffer[6], 9);
    EXPECT_EQ(buffer[7], 9);
    EXPECT_EQ(data->Size(), 8u);
    data->Release();
    // The buffer is still the caller's.
    EXPECT_EQ(buffer[0], 1);
}

TEST(SingleBlockMemoryFileData, AnOwnedBufferGrowsWithZerosBeforeAWriteAndIsFreedWithTheStore)
{
    MemoryManager::StaticInitialize();
    const size_t before = GetMemoryManagerPtr()->GetAllocCount(kMemFile);
    void* block = OXLEN_MALLOC(kMemFile, 4);
    memcpy(block, "abcd", 4);
    SingleBlockMemoryFileData* data = OXLEN_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, block, 4, true);
    EXPECT_EQ(data->Write(6, 2, "yz"), 2u);
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 'd', 0, 0, 'y', 'z'};
    EXPECT_EQ(ReadAll(*data), expected);
    MemoryFileData* copy = data->Clone();
    data->Release();
    EXPECT_EQ(ReadAll(*copy), expected);
    copy->Release();
    EXPECT_EQ(GetMemoryManagerPtr()->GetAllocCount(kMemFile), before);
}
} // namespace
