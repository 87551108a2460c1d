// SpookyHash V2 and CityHash 1.1 against test vectors over their authors' byte patterns.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
uint32_t SpookyHash32(const void* data, size_t length, uint32_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    SpookyHash::Hash128(data, length, &hash1, &hash2);
    return uint32_t(hash1);
}

TEST(SpookyHash, MatchesPublishedShortVectors)
{
    // Hash32 of the first i bytes of buf[j] = j + 128, seed 0.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                 0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    uint8_t buffer[512];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = uint8_t(i + 128);
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_EQ(SpookyHash32(buffer, i, 0), expected[i]) << "length " << i;
}

TEST(SpookyHash, MatchesLongMessageVectors)
{
    // The same pattern past the 192-byte switch to the block path, full and partial final blocks.
    struct Case
    {
        size_t length;
        uint32_t hash32;
    };
    const Case cases[] = {{191, 3778911769u}, {192, 2011173565u}, {193, 755306828u},  {250, 2448145494u},
                          {288, 1200095552u}, {511, 3424420432u}, {1000, 2021993499u}};
    uint8_t buffer[1024];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = uint8_t(i + 128);
    for (const Case& c : cases)
        EXPECT_EQ(SpookyHash32(buffer, c.length, 0), c.hash32) << "length " << c.length;

    char text[kHash128StringSize];
    Hash128ToString(ComputeHash128(buffer, 1000), text);
    EXPECT_STREQ(text, "1b2c85783f84b4a774bdecec49df4466");
}

TEST(SpookyHash, HashOfNothingFormatsAsKnownText)
{
    char text[kHash128StringSize];
    Hash128ToString(ComputeHash128(nullptr, 0), text);
    EXPECT_STREQ(text, "1909f56bfc062723c751e8b465ee728b");
}

TEST(SpookyHash, HashingIntoAHashSeedsWithIt)
{
    const char data[] = "some data";
    uint64_t hash1 = 1;
    uint64_t hash2 = 2;
    SpookyHash::Hash128(data, sizeof(data), &hash1, &hash2);
    const Hash128 unseeded = ComputeHash128(data, sizeof(data));
    EXPECT_FALSE(hash1 == unseeded.u64[0] && hash2 == unseeded.u64[1]);
}

TEST(SpookyHash, ShortAndBlockPathsAgreeWithUnalignedInput)
{
    // The same bytes at an odd address hash identically on both sides of the 192-byte switch.
    std::vector<uint8_t> storage(1024 + 1);
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> aligned(storage.begin() + 1, storage.end());
    for (size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 191u, 192u, 193u, 287u, 288u, 1000u})
    {
        EXPECT_EQ(ComputeHash128(storage.data() + 1, length), ComputeHash128(aligned.data(), length)) << length;
    }
}

TEST(CityHash, MatchesPublishedVectorsOfEmptyInput)
{
    EXPECT_EQ(CityHash64("", 0), 0x9ae16a3b2f90404full);
    EXPECT_EQ(CityHash64WithSeed("", 0, 1234567), 0x75106db890237a4aull);
    EXPECT_EQ(ComputeHash64("", 0), 0x9ae16a3b2f90404full);
    EXPECT_EQ(ComputeHash64("", 0, 1234567), 0x75106db890237a4aull);
}

// The pseudo-random byte pattern of CityHash's own test program.
std::vector<char> CityTestData(size_t size)
{
    const uint64_t k0 = 0xC3A5C85C97CB3127ull;
    std::vector<char> data(size);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < size; ++i)
    {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = char(uint8_t(b >> 37));
    }
    return data;
}

TEST(CityHash, MatchesShortInputVectors)
{
    // Up to 32 bytes CityHash 1.1 and FarmHash's 64-bit fingerprint share their functions; these
    // values hash `length` bytes of the pattern starting at offset `length`.
    struct Case
    {
        size_t length;
        uint64_t hash;
    };
    const Case cases[] = {
        {1, 0x541150e87f415e96ull},  {2, 0x7190e537c3aa3b90ull},  {3, 0xbaccd408d7afe5efull},
        {4, 0xd36031a3645bdcfeull},  {7, 0x85d3c1d9690257adull},  {8, 0x24ff83bd67ac8073ull},
        {15, 0xc9a46bd59a8625abull}, {16, 0x510b6aa44f0c3b2eull}, {17, 0xcb200a8d35cb6ebfull},
        {24, 0x945499d7bd86d38cull}, {31, 0xcc4f1dc8e7bb5b33ull}, {32, 0xfd59552a340d51dfull},
    };
    const std::vector<char> data = CityTestData(64);
    for (const Case& c : cases)
        EXPECT_EQ(CityHash64(data.data() + c.length, c.length), c.hash) << "length " << c.length;
}

TEST(CityHash, EveryLengthPathReadsOnlyItsInput)
{
    // Each length from 0 to 300 is hashed from an exact-size heap copy at an odd address, so that
    // the sanitizer build catches a read outside it; the result may not depend on the address.
    std::vector<char> pattern(301);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = char(i * 131 + 7);
    for (size_t length = 0; length <= 300; ++length)
    {
        std::vector<char> exact(pattern.begin(), pattern.begin() + length);
        std::vector<char> shifted(length + 1);
        std::copy(exact.begin(), exact.end(), shifted.begin() + 1);
        EXPECT_EQ(CityHash64(exact.data(), length), CityHash64(shifted.data() + 1, length)) << length;
        EXPECT_NE(CityHash64WithSeed(exact.data(), length, 1), CityHash64WithSeed(exact.data(), length, 2));
    }
}
} // namespace
