#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/TextureAtlasLayout.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TextureAtlasLayout Pack(const std::vector<TextureAtlasSource>& sources, int maxSize, int padding)
{
    TextureAtlasLayout layout(kMemDefault);
    EXPECT_TRUE(PackTextureAtlasLayout(sources.data(), int(sources.size()), maxSize, padding, layout));
    return layout;
}

// Every placed texture lies inside the atlas, padded ones apart by the padding, none overlapping.
void ExpectDisjoint(const TextureAtlasLayout& layout, int padding, const char* what)
{
    const size_t count = layout.positions.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f p = layout.positions[i], s = layout.packedSizes[i];
        EXPECT_GE(p.x, 0.0f) << what;
        EXPECT_GE(p.y, 0.0f) << what;
        EXPECT_LE(p.x + s.x, float(layout.width)) << what;
        EXPECT_LE(p.y + s.y, float(layout.height)) << what;
        for (size_t j = 0; j < i; ++j)
        {
            const Vector2f q = layout.positions[j], t = layout.packedSizes[j];
            const bool apart = p.x + s.x + padding <= q.x || q.x + t.x + padding <= p.x || p.y + s.y + padding <= q.y ||
                               q.y + t.y + padding <= p.y;
            EXPECT_TRUE(apart) << what << ": " << i << " and " << j;
        }
    }
}

TEST(TextureAtlasLayout, FormatFollowsTheMixOfSources)
{
    struct Case
    {
        const char* name;
        std::vector<int> formats;
        std::vector<bool> mips;
        int padding;
        int expected;
    };
    const Case cases[] = {
        {"DXT1 with DXT5", {10, 12}, {false, false}, 0, 12},
        {"DXT5 with DXT1", {12, 10}, {false, false}, 0, 12},
        {"DXT1 alone", {10, 10}, {false, false}, 0, 10},
        {"uncompressed first", {4, 10}, {false, false}, 0, 4},
        {"uncompressed after compressed", {10, 12, 3}, {false, false, false}, 0, 4},
        {"16-bit pair", {2, 13, 2}, {false, false, false}, 0, 2},
        {"16-bit with other", {13, 5}, {false, false}, 0, 4},
        {"ETC grows to ETC2 RGB", {34, 45}, {false, false}, 0, 45},
        {"ETC grows to ETC2 RGBA", {34, 47, 45}, {false, false, false}, 0, 47},
        {"ETC2 RGB with ETC", {45, 34}, {false, false}, 0, 45},
        {"BC7 with DXT5", {25, 12}, {false, false}, 0, 4},
        {"ASTC alone", {48}, {false}, 0, 48},
        {"not an atlas format", {11, 11}, {false, false}, 0, 4},
        {"mixed mipmaps, compressed", {12, 12}, {true, false}, 0, 4},
        {"mipmaps with padding, compressed", {12, 12}, {true, true}, 2, 4},
        {"mipmaps without padding, compressed", {12, 12}, {true, true}, 0, 12},
        {"mixed mipmaps, uncompressed", {4, 4}, {true, false}, 2, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<TextureAtlasSource> sources;
        for (size_t i = 0; i < c.formats.size(); ++i)
            sources.push_back({16, 16, c.formats[i], c.mips[i]});
        const TextureAtlasLayout layout = Pack(sources, 256, c.padding);
        EXPECT_EQ(layout.format, c.expected) << c.name;
        EXPECT_EQ(layout.hasMipMaps, c.mips[0] || c.mips.back()) << c.name;
    }
}

TEST(TextureAtlasLayout, InitialSizeCoversTheLargestItemAndTheArea)
{
    struct Case
    {
        std::vector<std::pair<int, int>> sizes;
        int maxSize;
        int width, height;
    };
    const Case cases[] = {
        {{{30, 10}}, 1024, 32, 16},
        {{{16, 16}, {16, 16}, {16, 16}, {16, 16}}, 1024, 32, 32},
        // Two do not fit the 32 x 32 start; with equal sides the height doubles.
        {{{20, 20}, {20, 20}}, 1024, 32, 64},
        // A 64 x 32 start holds three rows of one; the height doubles.
        {{{40, 10}, {40, 10}, {40, 10}, {40, 10}}, 1024, 64, 64},
        // The width stops at the maximum; the area then decides the height.
        {{{64, 20}, {64, 20}}, 64, 64, 64},
        {{{500, 3}}, 100, 128, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<TextureAtlasSource> sources;
        for (auto [w, h] : c.sizes)
            sources.push_back({w, h, 4, false});
        const TextureAtlasLayout layout = Pack(sources, c.maxSize, 0);
        EXPECT_EQ(layout.width, c.width) << c.sizes.size();
        EXPECT_EQ(layout.height, c.height) << c.sizes.size();
        ExpectDisjoint(layout, 0, "initial size");
    }
}

TEST(TextureAtlasLayout, RectanglesAreNormalisedPositions)
{
    const TextureAtlasLayout layout = Pack({{32, 32, 4, false}, {32, 16, 4, false}, {16, 16, 4, false}}, 64, 0);
    ASSERT_EQ(layout.rects.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const Rectf& r = layout.rects[i];
        EXPECT_FLOAT_EQ(r.x, layout.positions[i].x / layout.width);
        EXPECT_FLOAT_EQ(r.y, layout.positions[i].y / layout.height);
        EXPECT_FLOAT_EQ(r.GetXMax(), (layout.positions[i].x + layout.packedSizes[i].x) / layout.width);
        EXPECT_FLOAT_EQ(r.GetYMax(), (layout.positions[i].y + layout.packedSizes[i].y) / layout.height);
    }
    // The order lists every source once: the largest area was placed first.
    ASSERT_EQ(layout.order.size(), 3u);
    EXPECT_EQ(layout.order[0], 0);
}

TEST(TextureAtlasLayout, OversizedSourcesAreHalvedAndLoseCompression)
{
    const TextureAtlasLayout layout = Pack({{100, 20, 12, false}, {8, 8, 12, false}}, 64, 0);
    EXPECT_EQ(layout.packedSizes[0], Vector2f(50, 20));
    EXPECT_EQ(layout.packedSizes[1], Vector2f(8, 8));
    EXPECT_EQ(layout.format, 4);
}

TEST(TextureAtlasLayout, FullAtlasShrinksSourcesByQuarters)
{
    const TextureAtlasLayout layout = Pack({{8, 8, 10, false}, {8, 8, 10, false}, {8, 8, 10, false}}, 8, 0);
    EXPECT_EQ(layout.width, 8);
    EXPECT_EQ(layout.height, 8);
    // 8 -> 6 -> 4: four of those fit 8 x 8. Shrinking drops the block format.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(layout.packedSizes[i], Vector2f(4, 4)) << i;
    EXPECT_EQ(layout.format, 4);
    ExpectDisjoint(layout, 0, "shrunk");
}

TEST(TextureAtlasLayout, FailsWhenShrinkingCannotHelp)
{
    // Sources of 4 pixels no longer shrink: five of them never fit 8 x 8.
    std::vector<TextureAtlasSource> sources(5, {4, 4, 4, false});
    TextureAtlasLayout layout(kMemDefault);
    LogCapture log;
    log.Expect(LogType_Error, "Texture atlas packing failed: 5 textures do not fit 8 x 8");
    EXPECT_FALSE(PackTextureAtlasLayout(sources.data(), 5, 8, 0, layout));
}

TEST(TextureAtlasLayout, DegenerateInputGivesAnEmptyLayoutOrAnError)
{
    TextureAtlasLayout layout(kMemDefault);
    EXPECT_TRUE(PackTextureAtlasLayout(nullptr, 3, 64, 0, layout));
    EXPECT_EQ(layout.rects.size(), 0u);
    EXPECT_TRUE(PackTextureAtlasLayout(nullptr, 0, -5, -1, layout));

    const TextureAtlasSource empty[2] = {{0, 0, 4, false}, {0, 16, 4, false}};
    EXPECT_TRUE(PackTextureAtlasLayout(empty, 2, 64, 2, layout));
    EXPECT_EQ(layout.rects.size(), 2u);

    LogCapture log;
    log.Expect(LogType_Error, "Texture atlas packing rejected: texture 1 is -3 x 4");
    const TextureAtlasSource negative[2] = {{4, 4, 4, false}, {-3, 4, 4, false}};
    EXPECT_FALSE(PackTextureAtlasLayout(negative, 2, 64, 0, layout));
}

TEST(TextureAtlasLayout, RandomSourcesNeverOverlap)
{
    std::mt19937 random(8086);
    for (int round = 0; round < 31; ++round)
    {
        std::uniform_int_distribution<int> side(1, round % 4 == 0 ? 200 : 60);
        const int count = 1 + (round * 5) % 41;
        const bool compressed = round % 3 == 0;
        const int padding = compressed ? 0 : round % 5;
        std::vector<TextureAtlasSource> sources;
        for (int i = 0; i < count; ++i)
            sources.push_back({side(random), side(random), compressed ? 12 : 4, false});
        const TextureAtlasLayout layout = Pack(sources, 256, padding);
        ExpectDisjoint(layout, padding, "random");
        if (layout.format == 12)
        {
            for (const Vector2f& p : layout.positions)
            {
                EXPECT_EQ(std::fmod(p.x, 4.0f), 0.0f) << round;
                EXPECT_EQ(std::fmod(p.y, 4.0f), 0.0f) << round;
            }
        }
    }
}

TEST(TextureAtlasLayout, SixteenBitFormatsResolveToWhatTheDeviceSupports)
{
    struct Case
    {
        int format;
        bool supports67, supports66;
        int expected;
    };
    const Case cases[] = {{2, true, true, 2},    {13, true, false, 2},   {2, false, true, 13},
                          {13, false, false, 4}, {12, false, false, 12}, {4, true, true, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAtlasTextureFormat(c.format, c.supports67, c.supports66), c.expected) << c.format;
    EXPECT_TRUE(IsCompressedTextureFormat(10));
    EXPECT_TRUE(IsCompressedTextureFormat(71));
    EXPECT_FALSE(IsCompressedTextureFormat(13));
    EXPECT_FALSE(IsCompressedTextureFormat(54));
}
} // namespace
