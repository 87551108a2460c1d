#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using vertex = SpriteMeshGenerator::vertex;
using path = SpriteMeshGenerator::path;

// An image from rows of text, row 0 first: '#' opaque, anything else transparent.
struct Image
{
    int width = 0, height = 0;
    std::vector<ColorRGBA32> pixels;
};

Image FromRows(const std::vector<std::string>& rows)
{
    Image image;
    image.height = int(rows.size());
    image.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string& row : rows)
    {
        for (char c : row)
            image.pixels.push_back(ColorRGBA32(255, 255, 255, c == '#' ? 255 : 0));
    }
    return image;
}

Image SolidRect(int width, int height)
{
    return FromRows(std::vector<std::string>(size_t(height), std::string(size_t(width), '#')));
}

void Make(SpriteMeshGenerator& generator, const Image& image, float simplification = 0.0f, bool holes = true,
          uint32_t dilation = 0, float offset = 0.0f, int mode = 1)
{
    generator.MakeShape(image.pixels.data(), image.width, image.height, simplification, 0, holes, dilation, offset,
                        mode);
}

double SignedArea(const dynamic_array<vertex>& v)
{
    double area = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const Vector2f a = v[i].position, b = v[(i + 1) % v.size()].position;
        area += (double(a.x) * b.y - double(a.y) * b.x) * 0.5;
    }
    return area;
}

std::vector<Vector2f> Positions(const dynamic_array<vertex>& v)
{
    std::vector<Vector2f> out;
    for (const vertex& x : v)
        out.push_back(x.position);
    return out;
}

dynamic_array<vertex> Contour(const std::vector<Vector2f>& points)
{
    dynamic_array<vertex> contour(kMemDefault);
    for (const Vector2f& p : points)
        contour.push_back(vertex(p));
    return contour;
}

// The same cycle, whatever vertex it starts from.
std::string Describe(const std::vector<Vector2f>& points)
{
    std::string text;
    for (const Vector2f& p : points)
        text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

void ExpectSameCycle(const std::vector<Vector2f>& actual, const std::vector<Vector2f>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (size_t shift = 0; shift < actual.size(); ++shift)
    {
        bool same = true;
        for (size_t i = 0; i < actual.size() && same; ++i)
            same = actual[(i + shift) % actual.size()] == expected[i];
        if (same)
            return;
    }
    ADD_FAILURE() << "the vertices are not the expected cycle: " << Describe(actual);
}

bool InsidePolygon(const Vector2f& p, const dynamic_array<vertex>& polygon)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Vector2f a = polygon[i].position, b = polygon[j].position;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double TriangleArea(const dynamic_array<Vector2f>& v, const dynamic_array<uint16_t>& indices)
{
    double area = 0.0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector2f a = v[indices[t]], b = v[indices[t + 1]], c = v[indices[t + 2]];
        area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) * 0.5;
    }
    return area;
}

TEST(SpriteMeshGenerator, TransparentOrMissingPixelsGiveNoPaths)
{
    const Image clear = FromRows({"....", "...."});
    SpriteMeshGenerator generator;
    Make(generator, clear);
    EXPECT_EQ(generator.GetPaths().size(), 0u);
    Rectf bounds(1, 2, 3, 4);
    EXPECT_FALSE(generator.FindBounds(bounds));
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));

    dynamic_array<Vector2f> vertices(kMemDefault);
    vertices.push_back(Vector2f(7, 7));
    dynamic_array<uint16_t> indices(kMemDefault);
    indices.push_back(3);
    EXPECT_TRUE(generator.Decompose(&vertices, &indices, false));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 1u);

    generator.MakeShape(nullptr, 16, 16, 0, 0, true, 0, 1, 1);
    EXPECT_EQ(generator.GetPaths().size(), 0u);
    generator.MakeShape(clear.pixels.data(), 0, -3, 0, 0, true, 4, 1, 1);
    EXPECT_EQ(generator.GetPaths().size(), 0u);
}

TEST(SpriteMeshGenerator, SinglePixelIsTooSmallUnlessDilated)
{
    const Image dot = FromRows({"...", ".#.", "..."});
    SpriteMeshGenerator generator;
    Make(generator, dot);
    EXPECT_EQ(generator.GetPaths().size(), 0u);

    Make(generator, dot, 0.0f, true, 1);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    // The dilated plus sign of five pixels, its four inner corners cut diagonally by the tracing.
    EXPECT_FLOAT_EQ(generator.GetPaths()[0].area, 7.0f);
}

TEST(SpriteMeshGeneratorMask, LatticeHoldsTheCornersOfSolidPixels)
{
    const Image dot = FromRows({"...", ".#.", "..."});
    SpriteMeshGenerator::mask mask;
    mask.initialize(dot.pixels.data(), 3, 3, 0, 0);
    ASSERT_EQ(mask.width, 4);
    ASSERT_EQ(mask.height, 4);
    int set = 0;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
            set += mask.tst(x, y);
    }
    EXPECT_EQ(set, 4);
    EXPECT_TRUE(mask.tst(1, 1) && mask.tst(2, 1) && mask.tst(1, 2) && mask.tst(2, 2));
    EXPECT_FALSE(mask.tst(-1, 1));
    EXPECT_FALSE(mask.tst(4, 1));

    // Dilation by one grows the pixel into a plus sign; the threshold is strict.
    mask.initialize(dot.pixels.data(), 3, 3, 0, 1);
    EXPECT_TRUE(mask.tst(1, 0) && mask.tst(0, 1) && mask.tst(3, 2) && mask.tst(2, 3));
    EXPECT_FALSE(mask.tst(0, 0) || mask.tst(3, 3));
    mask.initialize(dot.pixels.data(), 3, 3, 255, 0);
    EXPECT_EQ(mask.find_first(0), -1);

    // A large dilation of a clear image stays clear.
    const Image clear = FromRows({"..", ".."});
    mask.initialize(clear.pixels.data(), 2, 2, 0, 32);
    EXPECT_EQ(mask.find_first(0), -1);
    mask.inv(7, 7);
    mask.rst(-1, 0);
}

TEST(SpriteMeshGenerator, SolidRectangleGivesFourCornersAndTwoTriangles)
{
    struct Case
    {
        int width, height;
        float offset;
        std::vector<Vector2f> corners;
    };
    const Case cases[] = {
        {6, 4, 0.0f, {{6, 0}, {6, 4}, {0, 4}, {0, 0}}},
        {3, 9, 0.0f, {{3, 0}, {3, 9}, {0, 9}, {0, 0}}},
        // The outline is pushed out along the corner normals, then rounded to whole pixels.
        {6, 4, 1.0f, {{7, -1}, {7, 5}, {-1, 5}, {-1, -1}}},
    };
    for (const Case& c : cases)
    {
        SpriteMeshGenerator generator;
        Make(generator, SolidRect(c.width, c.height), 0.0f, true, 0, c.offset);
        ASSERT_EQ(generator.GetPaths().size(), 1u);
        const path& outline = generator.GetPaths()[0];
        EXPECT_EQ(outline.sign, SpriteMeshGenerator::kOutline);
        EXPECT_FLOAT_EQ(outline.area, float(c.width * c.height));
        ExpectSameCycle(Positions(outline.vertices), c.corners);

        dynamic_array<Vector2f> vertices(kMemDefault);
        dynamic_array<uint16_t> indices(kMemDefault);
        ASSERT_TRUE(generator.Decompose(&vertices, &indices, true));
        EXPECT_EQ(indices.size(), 6u);
        EXPECT_EQ(vertices.size(), 4u);
        EXPECT_NEAR(TriangleArea(vertices, indices), std::fabs(SignedArea(outline.vertices)), 1e-4);
    }
}

TEST(SpriteMeshGenerator, BoundsAndLevelOfDetail)
{
    SpriteMeshGenerator generator;
    Make(generator, SolidRect(6, 4));
    Rectf bounds;
    ASSERT_TRUE(generator.FindBounds(bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 6, 4));
    // One outline of four vertices weighs 2.
    EXPECT_FLOAT_EQ(generator.evaluateLOD(0.1f, 10.0f), 0.5f);
    EXPECT_FLOAT_EQ(generator.evaluateLOD(1.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(generator.evaluateLOD(-1.0f, 10.0f), 1.0f);

    SpriteMeshGenerator empty;
    EXPECT_FLOAT_EQ(empty.evaluateLOD(0.1f, 0.0f), 0.0f);
}

const std::vector<std::string> kRing = {
    "########", "########", "##....##", "##....##", "##....##", "##....##", "########", "########",
};

TEST(SpriteMeshGenerator, RingGivesACounterClockwiseOutlineAndAClockwiseHole)
{
    SpriteMeshGenerator generator;
    Make(generator, FromRows(kRing));
    ASSERT_EQ(generator.GetPaths().size(), 2u);
    const path& outline = generator.GetPaths()[0];
    const path& hole = generator.GetPaths()[1];
    EXPECT_EQ(outline.sign, SpriteMeshGenerator::kOutline);
    EXPECT_EQ(hole.sign, SpriteMeshGenerator::kHole);
    EXPECT_GT(SignedArea(outline.vertices), 0.0);
    EXPECT_LT(SignedArea(hole.vertices), 0.0);
    EXPECT_FLOAT_EQ(outline.area, 64.0f);
    // The hole is traced through the lattice points strictly inside the transparent square.
    EXPECT_FLOAT_EQ(hole.area, 4.0f);

    dynamic_array<Vector2f> vertices(kMemDefault);
    dynamic_array<uint16_t> indices(kMemDefault);
    ASSERT_TRUE(generator.Decompose(&vertices, &indices, false));
    EXPECT_NEAR(TriangleArea(vertices, indices), SignedArea(outline.vertices) + SignedArea(hole.vertices), 1e-4);
    // Shared positions share one index.
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(vertices[i] == vertices[j]) << i << " " << j;
    }

    Make(generator, FromRows(kRing), 0.0f, false);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    EXPECT_EQ(generator.GetPaths()[0].sign, SpriteMeshGenerator::kOutline);
    // An automatic amount also drops holes smaller than a quarter of the image.
    Make(generator, FromRows(kRing), -1.0f, true);
    EXPECT_EQ(generator.GetPaths().size(), 1u);
}

TEST(SpriteMeshGenerator, IslandInsideAHoleIsAnotherOutline)
{
    const std::vector<std::string> rows = {
        "##########", "##########", "##......##", "##......##", "##..##..##",
        "##..##..##", "##......##", "##......##", "##########", "##########",
    };
    SpriteMeshGenerator generator;
    Make(generator, FromRows(rows));
    int outlines = 0, holes = 0;
    for (const path& p : generator.GetPaths())
        (p.sign == SpriteMeshGenerator::kOutline ? outlines : holes)++;
    EXPECT_EQ(outlines, 2);
    EXPECT_EQ(holes, 1);
}

TEST(SpriteMeshGeneratorPath, StraightRunsFitIntoSegments)
{
    // A staircase of right and right-up steps from (0, 0) to (8, 4), closed by unit steps.
    std::vector<Vector2f> points = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}};
    for (int y = 5; y <= 8; ++y)
        points.push_back({8, float(y)});
    for (int x = 7; x >= 0; --x)
        points.push_back({float(x), 8});
    for (int y = 7; y >= 1; --y)
        points.push_back({0, float(y)});
    const path staircase(Contour(points), 16, 16, SpriteMeshGenerator::kOutline, 48.0f, 0.0f, kMemDefault);
    ExpectSameCycle(Positions(staircase.vertices), {{8, 4}, {8, 8}, {0, 8}, {0, 0}});
    EXPECT_EQ(Positions(staircase.source), Positions(staircase.vertices));

    // An L-shaped image keeps its corners; tracing cuts the inner one diagonally.
    SpriteMeshGenerator generator;
    Make(generator, FromRows({"###...", "###...", "######", "######"}));
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    ExpectSameCycle(Positions(generator.GetPaths()[0].source), {{3, 0}, {4, 2}, {6, 2}, {6, 4}, {0, 4}, {0, 0}});
}

TEST(SpriteMeshGeneratorPath, BoundsAreClampedToTheImage)
{
    path p(Contour({{-3, 2}, {20, 2}, {20, 30}, {-3, 30}}), 10, 10, SpriteMeshGenerator::kOutline, 1.0f, 0.0f,
           kMemDefault);
    EXPECT_EQ(p.minX, 0.0f);
    EXPECT_EQ(p.minY, 2.0f);
    EXPECT_EQ(p.maxX, 10.0f);
    EXPECT_EQ(p.maxY, 10.0f);

    path none(kMemDefault);
    none.SetSizeUnOptimized(7, 5);
    EXPECT_EQ(none.minX, 7.0f);
    EXPECT_EQ(none.minY, 5.0f);
}

// A rectangle with a notch in its top edge: seven vertices, one of them concave.
path NotchedRectangle()
{
    return path(Contour({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 9}, {4, 10}, {0, 10}}), 10, 10,
                SpriteMeshGenerator::kOutline, 99.0f, 0.0f, kMemDefault);
}

TEST(SpriteMeshGeneratorPath, SimplifyRestoresTheSourceFirst)
{
    path square(Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 8, 8, SpriteMeshGenerator::kOutline, 16.0f, 0.0f,
                kMemDefault);
    const std::vector<Vector2f> before = Positions(square.vertices);
    for (int mode : {0, 1})
    {
        square.simplify(1.0f, mode);
        EXPECT_EQ(Positions(square.vertices), before) << mode;
    }

    path notched = NotchedRectangle();
    ASSERT_EQ(notched.vertices.size(), 7u);
    notched.simplify(1.0f, 1);
    const size_t simplified = notched.vertices.size();
    EXPECT_LT(simplified, 7u);
    notched.simplify(1.0f, 1);
    EXPECT_EQ(notched.vertices.size(), simplified);
}

TEST(SpriteMeshGeneratorPath, CostModeRemovesAtLeastOneVertexAndFillsNotches)
{
    path notched = NotchedRectangle();
    notched.simplify(0.0f, 1);
    ASSERT_EQ(notched.vertices.size(), 6u);
    // The notch is the cheapest to remove, and removing it only adds area.
    ExpectSameCycle(Positions(notched.vertices), {{10, 0}, {10, 10}, {6, 10}, {4, 10}, {0, 10}, {0, 0}});
}

TEST(SpriteMeshGeneratorPath, RemovalThatWouldShrinkTheBoundsEndsSimplification)
{
    // A pentagon whose apex alone reaches the top of its bounds.
    path p(kMemDefault);
    p.vertices = Contour({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}});
    p.SetSizeUnOptimized(20, 20);
    ASSERT_EQ(p.maxY, 12.0f);
    const std::vector<Vector2f> before = Positions(p.vertices);
    for (vertex& v : p.vertices)
        v.cost = -1.0f;

    // Joining the apex's neighbours would lower the top.
    p.vertices[3].cost = 0.0f;
    p.vertices[3].convexity = 1;
    EXPECT_FALSE(p.select());
    EXPECT_EQ(Positions(p.vertices), before);
    EXPECT_EQ(p.vertices[2].accumulatedCost, 0.0f);

    // The left point alone reaches x = 0; removing it moves its neighbours off that line first,
    // which must not happen either.
    path left(kMemDefault);
    left.vertices = Contour({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}, {-2, 5}});
    left.SetSizeUnOptimized(40, 40);
    const std::vector<Vector2f> leftBefore = Positions(left.vertices);
    for (vertex& v : left.vertices)
        v.cost = -1.0f;
    left.vertices[5].cost = 0.0f;
    left.vertices[5].convexity = -1;
    left.vertices[5].displacement = 0.5f;
    left.vertices[4].normal = Vector2f(1, 0);
    left.vertices[0].normal = Vector2f(0.9238795f, 0.3826834f);
    EXPECT_FALSE(left.select());
    EXPECT_EQ(Positions(left.vertices), leftBefore);
    EXPECT_EQ(left.vertices[4].accumulatedCost, 0.0f);

    // A corner whose neighbours still span the bounds goes.
    p.vertices[3].cost = -1.0f;
    p.vertices[1].cost = 2.0f;
    p.vertices[1].convexity = 1;
    EXPECT_TRUE(p.select());
    EXPECT_EQ(Positions(p.vertices), (std::vector<Vector2f>{{0, 0}, {10, 10}, {5, 12}, {0, 10}}));
    EXPECT_EQ(p.vertices[0].accumulatedCost, 2.0f);
}

TEST(SpriteMeshGeneratorPath, SplitModeKeepsTheFarthestPoints)
{
    SpriteMeshGenerator generator;
    Make(generator, FromRows({"..####..", ".######.", "########", "########", ".######.", "..####.."}));
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    path octagon(generator.GetPaths()[0], kMemDefault);
    ASSERT_EQ(octagon.source.size(), 8u);

    octagon.simplify(1.0f, 0);
    EXPECT_EQ(octagon.vertices.size(), 4u);
    // Kept vertices come in source order.
    size_t next = 0;
    for (const vertex& v : octagon.vertices)
    {
        while (next < octagon.source.size() && !(octagon.source[next].position == v.position))
            ++next;
        EXPECT_LT(next, octagon.source.size());
    }
    octagon.simplify(0.0f, 0);
    EXPECT_EQ(octagon.vertices.size(), 8u);
    octagon.simplify(0.5f, 2);
    EXPECT_EQ(octagon.vertices.size(), 4u);
}

TEST(SpriteMeshGeneratorPath, DegeneratePathsDoNotBreakSimplification)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<Vector2f>> cases = {
        {},
        {{1, 1}},
        {{0, 0}, {5, 5}},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}},
        {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
        {{0, 0}, {nan, 0}, {4, 4}, {0, nan}, {1, 1}, {2, 7}},
    };
    for (const std::vector<Vector2f>& points : cases)
    {
        for (int mode : {0, 1})
        {
            path p(Contour(points), 8, 8, SpriteMeshGenerator::kOutline, 10.0f, 1.0f, kMemDefault);
            p.simplify(0.5f, mode);
            p.simplify(-1.0f, mode);
            EXPECT_LE(p.vertices.size(), std::max<size_t>(points.size(), 4u) * 2) << points.size();
        }
    }
}

TEST(SpriteMeshGenerator, ProcessVerticesRemovesCollinearPointsAcrossTheSeam)
{
    struct Case
    {
        std::vector<Vector2f> input, expected;
    };
    const Case cases[] = {
        {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {{{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
        {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0.00005f}, {4, 0}, {2, 3}}, {{0, 0}, {4, 0}, {2, 3}}},
        {{{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<vertex> v = Contour(c.input);
        ProcessVertices(v, IsStraightLine);
        EXPECT_EQ(Positions(v), c.expected) << c.input.size();
    }
    EXPECT_TRUE(IsStraightLine({1, 0.0001f}, {0, 0}, {2, 0}));
    EXPECT_FALSE(IsStraightLine({1, 0.001f}, {0, 0}, {2, 0}));
    EXPECT_FALSE(IsStraightLine({3, 0}, {0, 0}, {2, 0}));
    EXPECT_TRUE(IsStraightLine({2, 2}, {2, 2}, {2, 2}));
}

TEST(SpriteMeshGenerator, OptimizedPathDropsCollinearPoints)
{
    SpriteMeshGenerator generator;
    Make(generator, SolidRect(4, 4));
    const path copy = generator.GetOptimizedPath(0);
    EXPECT_EQ(copy.vertices.size(), 4u);
    EXPECT_EQ(copy.vertices.get_memory_label().identifier, kMemTempAllocId);

    LogCapture log;
    log.Expect(LogType_Error, "Sprite outline path 1 does not exist (1 paths)");
    EXPECT_EQ(generator.GetOptimizedPath(1).vertices.size(), 0u);
}

TEST(SpriteMeshGenerator, NonFiniteParametersFailCleanly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SpriteMeshGenerator generator;
    Make(generator, FromRows(kRing), nan, true, 0, 0.0f);
    EXPECT_EQ(generator.GetPaths().size(), 2u);

    LogCapture log;
    log.Expect(LogType_Error, "Tessellator contour rejected: a coordinate is not finite");
    Make(generator, FromRows(kRing), 0.0f, true, 0, nan);
    dynamic_array<Vector2f> vertices(kMemDefault);
    dynamic_array<uint16_t> indices(kMemDefault);
    EXPECT_FALSE(generator.Decompose(&vertices, &indices, true));
    EXPECT_EQ(vertices.size(), 0u);
    EXPECT_EQ(indices.size(), 0u);
}

// Random blobs: the cost-driven simplification never cuts into the traced shape, and the
// triangulation indexes only the vertices it returns.
TEST(SpriteMeshGenerator, RandomShapesStayCoveredAndTriangulateExactly)
{
    std::mt19937 random(31337);
    for (int round = 0; round < 25; ++round)
    {
        const int width = 8 + round % 13, height = 6 + round % 11;
        std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
        std::uniform_int_distribution<int> cx(0, width - 1), cy(0, height - 1), radius(1, 4);
        for (int blob = 0; blob < 3; ++blob)
        {
            const int x0 = cx(random), y0 = cy(random), r = radius(random);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= r * r)
                        rows[size_t(y)][size_t(x)] = '#';
                }
            }
        }
        const Image image = FromRows(rows);
        const float amount = float(round % 5) / 4.0f;
        SpriteMeshGenerator generator;
        Make(generator, image, amount, false, 0, 1.0f, 1);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (rows[size_t(y)][size_t(x)] != '#')
                    continue;
                bool covered = false;
                for (const path& p : generator.GetPaths())
                    covered |= InsidePolygon(Vector2f(x + 0.5f, y + 0.5f), p.vertices);
                EXPECT_TRUE(covered) << "round " << round << " pixel " << x << "," << y;
            }
        }

        dynamic_array<Vector2f> vertices(kMemDefault);
        dynamic_array<uint16_t> indices(kMemDefault);
        ASSERT_TRUE(generator.Decompose(&vertices, &indices, false)) << round;
        for (uint16_t index : indices)
            ASSERT_LT(index, vertices.size());
    }
}
} // namespace
