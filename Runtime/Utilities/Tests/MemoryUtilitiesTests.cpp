// The hexadecimal dump, the pattern fill and the heap totals.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/MemoryUtilities.h"

namespace
{
const unsigned char kSixteenBytes[16] = {0x10, 0x00, 0xa0, 0x4b, 0x01, 0x00, 0x00, 0x00,
                                         0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::vector<std::string> DumpLines(const void* data, size_t size, size_t bytesPerLine, size_t groupSize)
{
    LogCapture log;
    print_memory(data, size, bytesPerLine, groupSize);
    return log.Texts(LogType_Log);
}

std::string Repeat(const char* text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

struct DumpCase
{
    const char* name;
    const void* data;
    size_t size;
    size_t bytesPerLine;
    size_t groupSize;
    std::vector<std::string> lines;
};

TEST(PrintMemory, LinesMatchTheDumpFormat)
{
    const char* text = "This is some test, that do not fit into single line.";
    const DumpCase cases[] = {
        {"bytes of text over two lines",
         text,
         strlen(text) + 1,
         32,
         1,
         {"54 68 69 73 20 69 73 20 73 6f 6d 65 20 74 65 73 74 2c 20 74 68 61 74 20 64 6f 20 6e 6f 74 20 66  This is "
          "some test, that do not f\n",
          "69 74 20 69 6e 74 6f 20 73 69 6e 67 6c 65 20 6c 69 6e 65 2e 00 " + Repeat(".. ", 11) +
              " it into single line..\n"}},
        {"32-bit groups", kSixteenBytes, 16, 16, 4, {"4ba00010 00000001 00000034 00000000  ...K....4.......\n"}},
        {"64-bit groups", kSixteenBytes, 16, 16, 8, {"000000014ba00010 0000000000000034  ...K....4.......\n"}},
        {"one byte on a 16-byte line", kSixteenBytes, 1, 16, 1, {"10 " + Repeat(".. ", 15) + " .\n"}},
        {"eight bytes on a 16-byte line",
         kSixteenBytes,
         8,
         16,
         1,
         {"10 00 a0 4b 01 00 00 00 " + Repeat(".. ", 8) + " ...K....\n"}},
        {"a partial group is dropped", kSixteenBytes, 7, 16, 4, {"4ba00010 " + Repeat("........ ", 3) + " ...K\n"}},
        {"less than one group logs nothing", kSixteenBytes, 3, 16, 4, {}},
    };
    for (const DumpCase& c : cases)
        EXPECT_EQ(DumpLines(c.data, c.size, c.bytesPerLine, c.groupSize), c.lines) << c.name;
}

TEST(PrintMemory, LinesAreCappedAt128Bytes)
{
    unsigned char bytes[300];
    memset(bytes, 'a', sizeof(bytes));
    const std::vector<std::string> lines = DumpLines(bytes, sizeof(bytes), 1000, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Repeat("61 ", 128) + " " + std::string(128, 'a') + "\n");
    EXPECT_EQ(lines[2], Repeat("61 ", 44) + Repeat(".. ", 84) + " " + std::string(44, 'a') + "\n");
}

TEST(PrintMemory, ZeroGroupSizeIsRefusedWithAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "print_memory: the group size and the bytes per line must not be 0");
    print_memory(kSixteenBytes, 16, 16, 0);
    print_memory(kSixteenBytes, 16, 0, 1);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST(Memset32, FillsThePatternInMemoryOrderWithAPartialTail)
{
    for (uint64_t size : {0, 1, 4, 6, 11})
    {
        unsigned char buffer[16];
        memset(buffer, 0xEE, sizeof(buffer));
        memset32(buffer, 0x44332211u, size);
        for (uint64_t i = 0; i < sizeof(buffer); ++i)
        {
            const unsigned char expected = i < size ? static_cast<unsigned char>(0x11 * ((i & 3) + 1)) : 0xEE;
            EXPECT_EQ(buffer[i], expected) << "size " << size << " byte " << i;
        }
    }
}

TEST(HeapSize, TotalsAreTheMemoryManagersAndFollowAnAllocation)
{
    MemoryManager::StaticInitialize();
    const size_t used = GetUsedHeapSize();
    ASSERT_NE(GetMemoryManagerPtr(), nullptr);
    EXPECT_EQ(used, GetMemoryManagerPtr()->GetTotalAllocatedMemory());
    EXPECT_EQ(GetReservedHeapSize(), GetMemoryManagerPtr()->GetTotalReservedMemory());

    void* block = malloc_internal(100000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_GE(GetUsedHeapSize(), used + 100000);
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);
}
} // namespace
