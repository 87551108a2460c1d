#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Raw memory with room for padding, header and a small payload.
struct alignas(64) RawBlock
{
    uint8_t bytes[256];
};
} // namespace

TEST(AllocationHeader, PaddingAlignsTheUserPointerAndRoundTrips)
{
    for (size_t alignment : {16u, 32u, 64u, 128u})
    {
        for (size_t offset : {0u, 16u, 48u})
        {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " offset " << offset);
            RawBlock raw;
            uint8_t* start = raw.bytes + offset;
            const size_t padding = AllocationHeader::CalculatePadding(start, alignment);
            void* block = AllocationHeader::Set(start, 77, padding);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            EXPECT_EQ(AllocationHeader::GetRequestedSize(block), 77u);
            EXPECT_EQ(AllocationHeader::GetPadding(block), padding);
            EXPECT_EQ(AllocationHeader::GetRawStart(block), start);
            EXPECT_TRUE(AllocationHeader::GetProfilerHeader(block)->IsEmpty());
            EXPECT_TRUE(AllocationHeader::ValidateIntegrity(start));
        }
    }
}

TEST(AllocationHeader, PaddingIsFilledAndCounted)
{
    RawBlock raw;
    void* block = AllocationHeader::Set(raw.bytes, 5, 12);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(raw.bytes[i], 0xAB) << i;
    uint32_t countWord;
    memcpy(&countWord, raw.bytes + 8, 4);
    EXPECT_EQ(countWord, 25u); // 2 * 12 + 1
    EXPECT_EQ(static_cast<uint8_t*>(block), raw.bytes + 12 + 16);
}

TEST(AllocationHeader, FourBytesOfPaddingValidate)
{
    RawBlock raw;
    AllocationHeader::Set(raw.bytes, 8, 4);
    uint32_t countWord;
    memcpy(&countWord, raw.bytes, 4);
    EXPECT_EQ(countWord, 9u);
    EXPECT_TRUE(AllocationHeader::ValidateIntegrity(raw.bytes));
}

TEST(AllocationHeader, CorruptedHeadersAreReported)
{
    struct Case
    {
        const char* name;
        void (*corrupt)(RawBlock&);
        size_t offset;
        const char* message;
    };
    const Case cases[] = {
        {"size word lost its padding flag", [](RawBlock& raw) { raw.bytes[16] &= 0xFE; }, 0,
         "Padded allocation doesn't has a padding flag. Header is corrupted!"},
        {"count word disagrees with the fill",
         [](RawBlock& raw)
         {
             const uint32_t wrong = 9;
             memcpy(raw.bytes + 12, &wrong, 4);
         },
         0, "Header have invalid padding count. Header is corrupted!"},
        {"odd raw address", [](RawBlock&) {}, 1, "Unaligned memory is passed to ValidateIntegrity!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RawBlock raw;
        AllocationHeader::Set(raw.bytes, 40, 16);
        c.corrupt(raw);
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        EXPECT_FALSE(AllocationHeader::ValidateIntegrity(raw.bytes + c.offset));
    }
}
