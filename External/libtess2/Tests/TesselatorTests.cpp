#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "External/libtess2/tesselator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct Point
{
    float x, y;
};

struct TessDeleter
{
    void operator()(TESStesselator* tess) const { tessDeleteTess(tess); }
};
using Tess = std::unique_ptr<TESStesselator, TessDeleter>;

Tess NewTess()
{
    return Tess(tessNewTess());
}

void AddContour(TESStesselator* tess, const std::vector<Point>& points)
{
    tessAddContour(tess, 2, points.data(), sizeof(Point), static_cast<int>(points.size()));
}

int Triangulate(TESStesselator* tess, int rule = TESS_WINDING_NONZERO)
{
    return tessTesselate(tess, rule, TESS_POLYGONS, 3, 2, nullptr);
}

double SignedArea(const std::vector<Point>& polygon)
{
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        area += (double(a.x) * b.y - double(a.y) * b.x) * 0.5;
    }
    return area;
}

struct Result
{
    double area = 0.0; // summed over the triangles, unsigned
    int positive = 0;  // triangles of each orientation
    int negative = 0;
};

// Checks every index against the vertex count and sums the triangles' areas.
Result Measure(TESStesselator* tess)
{
    Result result;
    const int vertexCount = tessGetVertexCount(tess);
    const TESSreal* v = tessGetVertices(tess);
    const TESSindex* e = tessGetElements(tess);
    for (int t = 0; t < tessGetElementCount(tess); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(e[t * 3 + k], 0);
            EXPECT_LT(e[t * 3 + k], vertexCount);
        }
        const TESSreal* a = v + e[t * 3] * 2;
        const TESSreal* b = v + e[t * 3 + 1] * 2;
        const TESSreal* c = v + e[t * 3 + 2] * 2;
        const double area =
            ((double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0])) * 0.5;
        result.area += std::fabs(area);
        (area > 0.0 ? result.positive : result.negative)++;
    }
    return result;
}

const std::vector<Point> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(Tesselator, SquareGivesTwoTrianglesOverItsFourCorners)
{
    Tess tess = NewTess();
    AddContour(tess.get(), kUnitSquare);
    ASSERT_EQ(Triangulate(tess.get()), 1);
    EXPECT_EQ(tessGetElementCount(tess.get()), 2);
    EXPECT_EQ(tessGetVertexCount(tess.get()), 4);
    const Result r = Measure(tess.get());
    EXPECT_DOUBLE_EQ(r.area, 1.0);
    // One orientation for every triangle.
    EXPECT_TRUE(r.positive == 0 || r.negative == 0);

    // Output vertices are the input points, unchanged.
    const TESSreal* v = tessGetVertices(tess.get());
    for (int i = 0; i < 4; ++i)
    {
        bool found = false;
        for (const Point& p : kUnitSquare)
            found |= v[i * 2] == p.x && v[i * 2 + 1] == p.y;
        EXPECT_TRUE(found) << i;
    }
}

TEST(Tesselator, ReadsPointsFromStridedRecords)
{
    struct Record
    {
        float position[2];
        float other[6];
    };
    static_assert(sizeof(Record) == 32);
    Record records[3] = {{{0, 0}, {9, 9, 9, 9, 9, 9}}, {{4, 0}, {}}, {{0, 2}, {}}};
    Tess tess = NewTess();
    tessAddContour(tess.get(), 2, records, sizeof(Record), 3);
    ASSERT_EQ(Triangulate(tess.get()), 1);
    EXPECT_EQ(tessGetElementCount(tess.get()), 1);
    EXPECT_DOUBLE_EQ(Measure(tess.get()).area, 4.0);
}

TEST(Tesselator, WindingRulesDecideWhatIsInside)
{
    const std::vector<Point> outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<Point> innerReversed = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
    const std::vector<Point> innerSame = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    // Two squares overlapping in a 1 x 1 region; their edges cross, so GLU adds crossing points.
    const std::vector<Point> shifted = {{3, 3}, {5, 3}, {5, 5}, {3, 5}};
    struct Case
    {
        const char* name;
        std::vector<std::vector<Point>> contours;
        int rule;
        double area;
    };
    const Case cases[] = {
        {"hole by reversed winding, nonzero", {outer, innerReversed}, TESS_WINDING_NONZERO, 12.0},
        {"same winding, nonzero fills", {outer, innerSame}, TESS_WINDING_NONZERO, 16.0},
        {"same winding, odd cuts a hole", {outer, innerSame}, TESS_WINDING_ODD, 12.0},
        {"same winding, abs >= 2 keeps the overlap", {outer, innerSame}, TESS_WINDING_ABS_GEQ_TWO, 4.0},
        {"reversed winding, positive keeps the ring", {outer, innerReversed}, TESS_WINDING_POSITIVE, 12.0},
        {"crossing squares, nonzero is the union", {outer, shifted}, TESS_WINDING_NONZERO, 19.0},
        {"crossing squares, odd drops the overlap", {outer, shifted}, TESS_WINDING_ODD, 18.0},
    };
    for (const Case& c : cases)
    {
        Tess tess = NewTess();
        for (const std::vector<Point>& contour : c.contours)
            AddContour(tess.get(), contour);
        ASSERT_EQ(Triangulate(tess.get(), c.rule), 1) << c.name;
        EXPECT_NEAR(Measure(tess.get()).area, c.area, 1e-4) << c.name;
    }
}

TEST(Tesselator, NegativeRuleKeepsClockwiseRegionsAlongTheGivenNormal)
{
    const TESSreal up[3] = {0, 0, 1};
    const std::vector<Point> clockwise = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    for (int rule : {TESS_WINDING_POSITIVE, TESS_WINDING_NEGATIVE})
    {
        Tess tess = NewTess();
        AddContour(tess.get(), clockwise);
        ASSERT_EQ(tessTesselate(tess.get(), rule, TESS_POLYGONS, 3, 2, up), 1);
        EXPECT_DOUBLE_EQ(Measure(tess.get()).area, rule == TESS_WINDING_NEGATIVE ? 4.0 : 0.0) << rule;
    }
}

TEST(Tesselator, ThreeComponentOutputCarriesZ)
{
    const float points[] = {0, 0, 5, 2, 0, 5, 0, 2, 5};
    Tess tess = NewTess();
    tessAddContour(tess.get(), 3, points, 3 * sizeof(float), 3);
    ASSERT_EQ(tessTesselate(tess.get(), TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 3, nullptr), 1);
    ASSERT_EQ(tessGetVertexCount(tess.get()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tessGetVertices(tess.get())[i * 3 + 2], 5.0f);
}

TEST(Tesselator, DegenerateContoursGiveNoTriangles)
{
    const std::vector<std::vector<Point>> cases = {
        {}, {{1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{2, 2}, {2, 2}, {2, 2}},
    };
    for (const std::vector<Point>& contour : cases)
    {
        Tess tess = NewTess();
        AddContour(tess.get(), contour);
        EXPECT_EQ(Triangulate(tess.get()), 1) << contour.size();
        EXPECT_EQ(tessGetElementCount(tess.get()), 0) << contour.size();
    }
    Tess none = NewTess();
    EXPECT_EQ(Triangulate(none.get()), 1);
    EXPECT_EQ(tessGetElementCount(none.get()), 0);
    EXPECT_EQ(tessGetVertexCount(none.get()), 0);
}

TEST(Tesselator, NonFiniteCoordinatesFailTheNextTessellation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        LogCapture log;
        log.Expect(LogType_Error, "Tessellator contour rejected: a coordinate is not finite");
        Tess tess = NewTess();
        AddContour(tess.get(), kUnitSquare);
        AddContour(tess.get(), {{0, 0}, {bad, 1}, {0, 1}});
        EXPECT_EQ(Triangulate(tess.get()), 0);
        EXPECT_EQ(tessGetElementCount(tess.get()), 0);

        // The contours were consumed: the tessellator is usable again.
        AddContour(tess.get(), kUnitSquare);
        EXPECT_EQ(Triangulate(tess.get()), 1);
        EXPECT_EQ(tessGetElementCount(tess.get()), 2);
    }
}

TEST(Tesselator, UnsupportedArgumentsFail)
{
    struct Case
    {
        int rule, elementType, polySize, vertexSize;
    };
    const Case cases[] = {
        {5, TESS_POLYGONS, 3, 2}, {-1, TESS_POLYGONS, 3, 2}, {1, 1, 3, 2}, {1, 2, 3, 2}, {1, TESS_POLYGONS, 4, 2},
        {1, TESS_POLYGONS, 3, 1}, {1, TESS_POLYGONS, 3, 4}};
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Tessellation rejected");
        Tess tess = NewTess();
        AddContour(tess.get(), kUnitSquare);
        EXPECT_EQ(tessTesselate(tess.get(), c.rule, c.elementType, c.polySize, c.vertexSize, nullptr), 0);
        EXPECT_EQ(tessGetElementCount(tess.get()), 0);
    }
    for (int size : {0, 1, 4})
    {
        LogCapture log;
        log.Expect(LogType_Error, "Tessellator contour rejected");
        Tess tess = NewTess();
        tessAddContour(tess.get(), size, kUnitSquare.data(), 16, 4);
        EXPECT_EQ(Triangulate(tess.get()), 0);
    }
    EXPECT_EQ(Triangulate(nullptr), 0);
    EXPECT_EQ(tessGetElementCount(nullptr), 0);
    tessAddContour(nullptr, 2, kUnitSquare.data(), 8, 4);
    tessDeleteTess(nullptr);
}

// Star-shaped polygons are simple, so their triangulation covers exactly their area.
TEST(Tesselator, RandomSimplePolygonsAreCoveredExactly)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> radius(0.5f, 10.0f);
    for (int round = 0; round < 101; ++round)
    {
        const int count = 3 + round % 37;
        std::vector<Point> polygon;
        for (int i = 0; i < count; ++i)
        {
            const float angle = 6.2831853f * (i + 0.5f * std::uniform_real_distribution<float>(0, 1)(random)) / count;
            const float r = radius(random);
            polygon.push_back({r * std::cos(angle), r * std::sin(angle)});
        }
        if (round % 2 == 1)
            std::reverse(polygon.begin(), polygon.end());
        Tess tess = NewTess();
        AddContour(tess.get(), polygon);
        ASSERT_EQ(Triangulate(tess.get()), 1) << round;
        const Result r = Measure(tess.get());
        EXPECT_NEAR(r.area, std::fabs(SignedArea(polygon)), 1e-3) << round;
        EXPECT_EQ(tessGetElementCount(tess.get()), count - 2) << round;
        EXPECT_TRUE(r.positive == 0 || r.negative == 0) << round;
    }
}
} // namespace
