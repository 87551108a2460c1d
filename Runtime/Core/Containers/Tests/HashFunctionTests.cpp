// Exact values of the table hashes: the integer hash for a few inputs, the 64-bit and pointer
// forms, and xxHash32 with the engine seed for strings.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "Runtime/Core/Containers/Hash.h"

namespace
{
TEST(HashFunction, IntegersUseTheSixStepIntegerHash)
{
    struct Case
    {
        uint32_t input;
        uint32_t expected;
    };
    const Case cases[] = {
        {0u, 0x6B4ED927u},          {1u, 0xB48681B6u},          {42u, 0xC343BB70u},         {123456789u, 0xD9AB9E21u},
        {0x7FFFFFFFu, 0xEB5744B1u}, {0x80000000u, 0x7E7B3C12u}, {0xFFFFFFFFu, 0xFE64C182u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(core::hash<unsigned int>()(c.input), c.expected);
        EXPECT_EQ(core::hash<int>()(int(c.input)), c.expected);
    }
}

TEST(HashFunction, SixtyFourBitIntegersXorTheHashesOfBothHalves)
{
    struct Case
    {
        uint64_t input;
        uint32_t expected;
    };
    const Case cases[] = {
        {5u, 0x6ABCBFC9u},                  // high half 0 still contributes its hash
        {0x100000000u, 0xDFC85891u},        // hash(0) ^ hash(1)
        {0x123456789ABCDEF0u, 0x3B8B2109u}, //
        {0xFFFFFFFFFFFFFFFFu, 0u},          // equal halves cancel
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(core::hash<unsigned long long>()(c.input), c.expected);
        EXPECT_EQ(core::hash<unsigned long>()(c.input), c.expected);
        EXPECT_EQ(core::hash<long long>()(int64_t(c.input)), c.expected);
        EXPECT_EQ(core::hash<long>()(long(c.input)), c.expected);
    }
}

TEST(HashFunction, VectorisedSixtyFourBitHashMatchesTheTwoScalarHashes)
{
    std::mt19937_64 random(4099u);
    for (int i = 0; i < 100001; ++i)
    {
        const uint64_t x = random();
        const uint32_t expected =
            core::hash<unsigned int>()(uint32_t(x)) ^ core::hash<unsigned int>()(uint32_t(x >> 32));
        ASSERT_EQ(core::hash<unsigned long long>()(x), expected) << x;
    }
}

TEST(HashFunction, PointersMultiplyTheirLowThirtyTwoBits)
{
    struct Case
    {
        uintptr_t address;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x10u, 0x497FDB50u}, {0xDEADBEEFu, 0x318331FBu}, {0x7F0012345670u, 0x547DCD30u}, // bits above 32 are ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::hash<const char*>()(reinterpret_cast<const char*>(c.address)), c.expected);
}

TEST(HashFunction, StringsAndViewsUseXxHash32OfTheirCharacters)
{
    const std::string texts[] = {
        std::string(),
        std::string("a"),
        std::string("Oxlen"),
        std::string("a text long enough to be hashed in several xxHash stripes of sixteen bytes"),
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const uint32_t expected = XXH32(text.data(), text.size(), 0x8F37154Bu);
        const core::string engine(text.data(), text.size());
        EXPECT_EQ(core::hash<core::string>()(engine), expected);
        EXPECT_EQ(core::hash<core::string_ref>()(core::string_ref(text.data(), text.size())), expected);
    }
    // The terminator is not hashed: a view of the leading part hashes like the shorter text.
    EXPECT_EQ(core::hash<core::string_ref>()(core::string_ref("abc", 2)), core::hash<core::string>()("ab"));
}
} // namespace
