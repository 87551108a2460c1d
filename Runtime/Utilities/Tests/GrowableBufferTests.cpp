#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/GrowableBuffer.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

class GrowableBufferTest : public ContainerTest
{
};

TEST_F(GrowableBufferTest, GrowsByTheStepAndDoublesInTheDoublingMode)
{
    struct Case
    {
        GrowableBuffer::GrowMode mode;
        size_t capacity;
    };
    const Case cases[] = {{GrowableBuffer::kGrowModeAdd, 8448}, {GrowableBuffer::kGrowModeAddAndDouble, 16896}};
    for (const Case& c : cases)
    {
        GrowableBuffer buffer(customLabel, 256, 8192, c.mode);
        for (uint32_t i = 0; i < 64; ++i)
            buffer.WriteValueType(i, 4);
        EXPECT_EQ(buffer.capacity(), 256u);
        buffer.WriteValueType(uint32_t(64), 4);
        EXPECT_EQ(buffer.capacity(), c.capacity);
        EXPECT_EQ(buffer.size(), 260u);
        for (uint32_t i = 0; i <= 64; ++i)
        {
            uint32_t value;
            memcpy(&value, buffer.data() + 4 * i, sizeof(value));
            ASSERT_EQ(value, i);
        }
    }
}

TEST_F(GrowableBufferTest, ValuesStartAndEndAtTheirAlignment)
{
    GrowableBuffer buffer(customLabel, 64, 64, GrowableBuffer::kGrowModeAdd);
    for (uint8_t i = 0; i < 5; ++i)
        buffer.WriteValueType(i, 1);
    EXPECT_EQ(buffer.size(), 5u);
    buffer.WriteValueType(uint32_t(0xA1B2C3D4), 8);
    EXPECT_EQ(buffer.size(), 16u);
    uint32_t value;
    memcpy(&value, buffer.data() + 8, sizeof(value));
    EXPECT_EQ(value, 0xA1B2C3D4u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % GrowableBuffer::kAlignment, 0u);
}

// The padding before an aligned value may reach past what one step adds: the block still holds it.
TEST_F(GrowableBufferTest, AlignmentBeyondTheGrownCapacityStillFits)
{
    GrowableBuffer buffer(customLabel, 16, 0, GrowableBuffer::kGrowModeAdd);
    buffer.WriteValueType(uint8_t(1), 1);
    buffer.WriteValueType(uint64_t(0x1122334455667788), 4096);
    EXPECT_EQ(buffer.size(), 8192u);
    EXPECT_GE(buffer.capacity(), 8192u);
    uint64_t value;
    memcpy(&value, buffer.data() + 4096, sizeof(value));
    EXPECT_EQ(value, 0x1122334455667788u);
}

TEST_F(GrowableBufferTest, CopyTakesTheUsedBytesUnderItsOwnLabel)
{
    GrowableBuffer source(kMemDefault, 128, 32, GrowableBuffer::kGrowModeAddAndDouble);
    source.WriteValueType(uint64_t(42), 8);
    source.WriteValueType(uint16_t(7), 2);
    {
        GrowableBuffer copy(source, customLabel);
        EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
        EXPECT_EQ(copy.capacity(), 128u);
        EXPECT_EQ(copy.size(), 10u);
        EXPECT_EQ(memcmp(copy.data(), source.data(), 10), 0);
        // The grow rule came along: 128 + 32, doubled.
        for (int i = 0; i < 59; ++i)
            copy.WriteValueType(uint16_t(i), 2);
        EXPECT_EQ(copy.capacity(), 128u);
        copy.WriteValueType(uint16_t(0), 2);
        EXPECT_EQ(copy.capacity(), 320u);
    }
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
}
