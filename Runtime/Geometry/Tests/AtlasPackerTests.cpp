#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AtlasIndexSorter.h"
#include "Runtime/Geometry/AtlasPackerNode.h"
#include "Runtime/Geometry/PackAtlases.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using AtlasPacker::Node;

struct Box
{
    float x, y, w, h;
};

bool Overlap(const Box& a, const Box& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(AtlasPackerNode, ItemOfTheAtlasSizeTakesTheRootUnsplit)
{
    Node root(Vector2f(64, 64));
    float w = 64, h = 64;
    // The padding does not fit inside the atlas and is dropped at its right and top edges.
    EXPECT_EQ(root.Insert(w, h, 2, 2, false, false), &root);
    EXPECT_EQ(root.left, nullptr);
    EXPECT_TRUE(root.taken);
    float w2 = 1, h2 = 1;
    EXPECT_EQ(root.Insert(w2, h2, 0, 0, false, false), nullptr);

    root.Reset();
    EXPECT_FALSE(root.taken);
    EXPECT_EQ(root.borderFlags, 0u);
}

TEST(AtlasPackerNode, PaddingIsDroppedOnlyAtTheRightAndTopEdges)
{
    struct Case
    {
        const char* name;
        float itemW, itemH, pad;
        std::vector<Vector2f> expected; // corners of consecutive inserts; empty means the last fails
        int inserts;
    };
    const Case cases[] = {
        {"two half widths minus padding side by side", 48, 50, 2, {{0, 0}, {50, 0}}, 2},
        {"right padding dropped", 49, 50, 2, {{0, 0}, {51, 0}}, 2},
        {"no third item", 49, 50, 2, {{0, 0}, {51, 0}}, 3},
        {"left edge keeps its padding", 50, 50, 2, {{0, 0}}, 2},
    };
    for (const Case& c : cases)
    {
        Node root(Vector2f(100, 50));
        root.borderFlags = Node::kBorderAll;
        std::vector<Vector2f> corners;
        for (int i = 0; i < c.inserts; ++i)
        {
            float w = c.itemW, h = c.itemH;
            const Node* node = root.Insert(w, h, c.pad, c.pad, false, false);
            if (node != nullptr)
                corners.push_back(node->position);
        }
        EXPECT_EQ(corners, c.expected) << c.name;
    }
}

TEST(AtlasPackerNode, AlignedSplitsStayOnMultiplesOfFour)
{
    Node root(Vector2f(64, 64));
    std::mt19937 random(99);
    std::uniform_int_distribution<int> size(1, 13);
    for (int i = 0; i < 41; ++i)
    {
        float w = float(size(random)), h = float(size(random));
        const Node* node = root.Insert(w, h, 0, 0, true, false);
        if (node == nullptr)
            continue;
        EXPECT_EQ(std::fmod(node->position.x, 4.0f), 0.0f) << i;
        EXPECT_EQ(std::fmod(node->position.y, 4.0f), 0.0f) << i;
        EXPECT_GE(node->size.x, w) << i;
        EXPECT_GE(node->size.y, h) << i;
    }
}

TEST(AtlasPackerNode, NonFiniteItemsFindNoPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Node root(Vector2f(16, 16));
    float w = nan, h = 4;
    EXPECT_EQ(root.Insert(w, h, 0, 0, false, true), nullptr);
    float w2 = 4, h2 = std::numeric_limits<float>::infinity();
    EXPECT_EQ(root.Insert(w2, h2, 0, 0, false, false), nullptr);
}

TEST(AtlasIndexSorter, OrdersByModeWithTieBreaks)
{
    const int sizes[] = {4, 4, 2, 9, 9, 2, 3, 3, 4, 1};
    const auto sorted = [&](int mode)
    {
        std::vector<int> order = {4, 3, 2, 1, 0};
        std::sort(order.begin(), order.end(), AtlasPacker::IndexSorter{sizes, mode});
        return order;
    };
    EXPECT_EQ(sorted(AtlasPacker::IndexSorter::kWiderFirst), (std::vector<int>{2, 0, 4, 3, 1}));
    EXPECT_EQ(sorted(AtlasPacker::IndexSorter::kTallerFirst), (std::vector<int>{1, 0, 3, 2, 4}));
    // Areas 16, 18, 18, 9, 4: the two of 18 compare equal and may come in either order.
    const std::vector<int> byArea = sorted(AtlasPacker::IndexSorter::kLargerAreaFirst);
    EXPECT_TRUE((byArea == std::vector<int>{1, 2, 0, 3, 4}) || (byArea == std::vector<int>{2, 1, 0, 3, 4}));
}

TEST(PackAtlases, ItemsBeyondTheAtlasShrinkKeepingTheirAspect)
{
    dynamic_array<Vector2f> sizes(kMemDefault);
    sizes.push_back(Vector2f(200, 50));
    sizes.push_back(Vector2f(30, 400));
    sizes.push_back(Vector2f(10, 10));
    dynamic_array<Vector2f> positions(kMemDefault);
    dynamic_array<int> atlases(kMemDefault);
    int count = -1;
    ASSERT_TRUE(PackAtlases(sizes, 100, 100, 1, positions, atlases, count, nullptr));
    EXPECT_EQ(sizes[0], Vector2f(100, 25));
    EXPECT_EQ(sizes[1], Vector2f(7.5f, 100));
    EXPECT_EQ(sizes[2], Vector2f(10, 10));
    // The tall item finds no room beside the first one and shrinks into a second atlas.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<int>(atlases.begin(), atlases.end()), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(positions[0], Vector2f(0, 0));
    EXPECT_EQ(positions[1], Vector2f(0, 0));
    EXPECT_EQ(positions[2], Vector2f(0, 26));
}

TEST(PackAtlases, OpensAtlasesAsNeededInItemOrder)
{
    dynamic_array<Vector2f> sizes(kMemDefault);
    for (int i = 0; i < 5; ++i)
        sizes.push_back(Vector2f(64, 64));
    sizes.push_back(Vector2f(64, 32));
    dynamic_array<Vector2f> positions(kMemDefault);
    dynamic_array<int> atlases(kMemDefault);
    int count = 0;
    ASSERT_TRUE(PackAtlases(sizes, 128, 64, 0, positions, atlases, count, nullptr));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(atlases.begin(), atlases.end()), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(positions[0], Vector2f(0, 0));
    EXPECT_EQ(positions[1], Vector2f(64, 0));
    EXPECT_EQ(positions[5], Vector2f(64, 0));
}

TEST(PackAtlases, BadArgumentsAndCancellationFail)
{
    dynamic_array<Vector2f> positions(kMemDefault);
    dynamic_array<int> atlases(kMemDefault);
    int count = 7;
    dynamic_array<Vector2f> none(kMemDefault);
    EXPECT_TRUE(PackAtlases(none, 64, 64, 0, positions, atlases, count, nullptr));
    EXPECT_EQ(count, 0);

    dynamic_array<Vector2f> sizes(kMemDefault);
    sizes.push_back(Vector2f(4, 4));
    struct Case
    {
        int width, height;
        float padding;
    };
    const Case cases[] = {{-1, 64, 0}, {64, -1, 0}, {64, 64, -1}, {64, 64, std::numeric_limits<float>::quiet_NaN()}};
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Atlas packing rejected: atlas");
        count = 7;
        EXPECT_FALSE(PackAtlases(sizes, c.width, c.height, c.padding, positions, atlases, count, nullptr));
        EXPECT_EQ(count, 0);
    }
    for (Vector2f bad : {Vector2f(-1, 4), Vector2f(std::numeric_limits<float>::quiet_NaN(), 4),
                         Vector2f(4, std::numeric_limits<float>::infinity())})
    {
        LogCapture log;
        log.Expect(LogType_Error, "Atlas packing rejected: item size");
        sizes[0] = bad;
        EXPECT_FALSE(PackAtlases(sizes, 64, 64, 0, positions, atlases, count, nullptr));
    }

    sizes[0] = Vector2f(4, 4);
    bool cancel = true;
    count = 7;
    EXPECT_FALSE(PackAtlases(sizes, 64, 64, 0, positions, atlases, count, &cancel));
    EXPECT_EQ(count, 0);
}

TEST(PackAtlases, ZeroAreaAtlasesTakeItemsShrunkToNothing)
{
    dynamic_array<Vector2f> sizes(kMemDefault);
    sizes.push_back(Vector2f(5, 3));
    sizes.push_back(Vector2f(0, 0));
    dynamic_array<Vector2f> positions(kMemDefault);
    dynamic_array<int> atlases(kMemDefault);
    int count = 0;
    ASSERT_TRUE(PackAtlases(sizes, 0, 0, 2, positions, atlases, count, nullptr));
    EXPECT_EQ(sizes[0], Vector2f(0, 0));
    EXPECT_GE(count, 1);
}

// Random integer items into several atlases: every item lies inside its atlas and no two items of
// one atlas overlap, even counting the padding between them.
TEST(PackAtlases, RandomItemsNeverOverlap)
{
    std::mt19937 random(5150);
    for (int round = 0; round < 23; ++round)
    {
        const int atlasW = 64 << (round % 3), atlasH = 64 << ((round + 1) % 3);
        const float padding = float(round % 4);
        std::uniform_int_distribution<int> side(0, round % 5 == 0 ? 300 : 40);
        dynamic_array<Vector2f> sizes(kMemDefault);
        const int items = 1 + 7 * round % 97;
        for (int i = 0; i < items; ++i)
            sizes.push_back(Vector2f(float(side(random)), float(side(random))));
        const dynamic_array<Vector2f> requested(sizes);

        dynamic_array<Vector2f> positions(kMemDefault);
        dynamic_array<int> atlases(kMemDefault);
        int count = 0;
        ASSERT_TRUE(PackAtlases(sizes, atlasW, atlasH, padding, positions, atlases, count, nullptr)) << round;
        ASSERT_EQ(positions.size(), sizes.size());
        std::vector<std::vector<Box>> placed(static_cast<size_t>(count));
        for (int i = 0; i < items; ++i)
        {
            ASSERT_GE(atlases[i], 0);
            ASSERT_LT(atlases[i], count);
            const Box box{positions[i].x, positions[i].y, sizes[i].x, sizes[i].y};
            EXPECT_GE(box.x, 0.0f) << round << " item " << i;
            EXPECT_GE(box.y, 0.0f) << round << " item " << i;
            EXPECT_LE(box.x + box.w, float(atlasW) + 1e-3f) << round << " item " << i;
            EXPECT_LE(box.y + box.h, float(atlasH) + 1e-3f) << round << " item " << i;
            // Only items larger than the atlas change size.
            if (requested[i].x <= atlasW && requested[i].y <= atlasH)
            {
                EXPECT_EQ(sizes[i], requested[i]) << round << " item " << i;
            }
            // Padding follows each item to its right and top (or is dropped at the atlas edge).
            const Box padded{box.x, box.y, box.w + padding, box.h + padding};
            for (const Box& other : placed[static_cast<size_t>(atlases[i])])
            {
                const Box otherPadded{other.x, other.y, other.w + padding, other.h + padding};
                EXPECT_FALSE(Overlap(padded, other)) << round << " item " << i;
                EXPECT_FALSE(Overlap(box, otherPadded)) << round << " item " << i;
            }
            placed[static_cast<size_t>(atlases[i])].push_back(box);
        }
    }
}
} // namespace
