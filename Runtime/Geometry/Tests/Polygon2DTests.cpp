#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<Vector2f> Points(const Polygon2D::TPath& path)
{
    return std::vector<Vector2f>(path.begin(), path.end());
}

Polygon2D::TPath MakePath(std::initializer_list<Vector2f> points)
{
    Polygon2D::TPath path(kMemDefault);
    path.assign_range(points.begin(), points.end());
    return path;
}

// Every path array must carry the polygon's label, or its release is counted under another one.
void ExpectPathLabels(const Polygon2D& polygon)
{
    for (size_t i = 0; i < polygon.GetPathCount(); ++i)
        EXPECT_EQ(polygon.GetPath(i).get_memory_label().identifier, polygon.GetMemoryLabel().identifier) << i;
}

TEST(Polygon2D, NewIsEmptyAndDefaultIsTheUnitSquare)
{
    Polygon2D polygon(kMemGeometry);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    EXPECT_TRUE(polygon.IsEmpty());

    polygon.Default();
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const std::vector<Vector2f> expected = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    EXPECT_EQ(Points(polygon.GetPath(0)), expected);
    EXPECT_FALSE(polygon.IsEmpty());
    ExpectPathLabels(polygon);
}

TEST(Polygon2D, EmptinessLooksAtTheFirstPathOnly)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    polygon.SetPath(1, MakePath({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(polygon.IsEmpty());
    polygon.SetPath(0, MakePath({{0, 0}, {1, 0}}));
    EXPECT_TRUE(polygon.IsEmpty());
    polygon.SetPath(0, MakePath({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(polygon.IsEmpty());
    EXPECT_EQ(polygon.GetTotalPointCount(), 8u);

    polygon.SetPathCount(1);
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetTotalPointCount(), 4u);
}

TEST(Polygon2D, SetPointsLeavesExactlyOnePath)
{
    Polygon2D polygon(kMemGeometry);
    polygon.SetPathCount(3);
    const Vector2f triangle[3] = {{0, 0}, {2, 0}, {0, 2}};
    polygon.SetPoints(triangle, 3);
    polygon.SetPoints(triangle, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(Points(polygon.GetPath(0)), std::vector<Vector2f>(triangle, triangle + 3));
    ExpectPathLabels(polygon);

    polygon.SetPoints(nullptr, 5);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 0u);
}

TEST(Polygon2D, SetPathCopiesUnderThePolygonsLabel)
{
    Polygon2D polygon(kMemGeometry);
    const Polygon2D::TPath source = MakePath({{1, 2}, {3, 4}, {5, 6}});
    polygon.SetPath(0, source);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(source));

    // The stored array itself, and a copy from another of the polygon's paths.
    polygon.SetPath(0, polygon.GetPath(0));
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(source));
    polygon.SetPathCount(2);
    polygon.SetPath(1, polygon.GetPath(0));
    EXPECT_EQ(Points(polygon.GetPath(1)), Points(source));
    ExpectPathLabels(polygon);
}

struct LoggedRecord
{
    std::string file;
    int line;
};
std::vector<LoggedRecord> s_Records;

void RecordLog(const DebugStringToFileData& data, LogType, bool)
{
    s_Records.push_back({data.file, data.line});
}

TEST(Polygon2D, SetPathOutsideThePathsReportsAndChangesNothing)
{
    Polygon2D polygon;
    polygon.Default();
    const Polygon2D::TPath path = MakePath({{9, 9}, {8, 8}, {7, 7}});
    s_Records.clear();
    GlobalCallbacks::Get().logCallback.Register(RecordLog);
    for (int index : {1, 5, -1})
    {
        LogCapture log;
        log.Expect(LogType_Error, "Failed setting path. Index is out of bounds.");
        polygon.SetPath(index, path);
    }
    GlobalCallbacks::Get().logCallback.Unregister(RecordLog);
    ASSERT_EQ(s_Records.size(), 3u);
    EXPECT_EQ(s_Records[0].file, "./Runtime/Geometry/Polygon2D");
    EXPECT_EQ(s_Records[0].line, 27);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);

    Polygon2D cleared;
    LogCapture log;
    log.Expect(LogType_Error, "Failed setting path. Index is out of bounds.");
    cleared.SetPath(1, path);
    EXPECT_EQ(cleared.GetPathCount(), 0u);
}

TEST(Polygon2D, NegativePathCountReportsAndChangesNothing)
{
    Polygon2D polygon;
    polygon.Default();
    LogCapture log;
    log.Expect(LogType_Error, "Failed setting path count. Count is negative.");
    polygon.SetPathCount(-2);
    EXPECT_EQ(polygon.GetPathCount(), 1u);
}

TEST(Polygon2D, CopyFromMatchesPathsOrClears)
{
    Polygon2D source(kMemGeometry);
    source.SetPathCount(2);
    source.SetPath(0, MakePath({{0, 0}, {1, 0}, {1, 1}}));
    source.SetPath(1, MakePath({{5, 5}, {6, 5}}));

    Polygon2D copy(kMemDefault);
    copy.SetPathCount(4);
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetPathCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Points(copy.GetPath(i)), Points(source.GetPath(i))) << i;
    ExpectPathLabels(copy);

    copy.CopyFrom(copy);
    EXPECT_EQ(copy.GetTotalPointCount(), 5u);

    Polygon2D cleared;
    copy.CopyFrom(cleared);
    EXPECT_EQ(copy.GetPathCount(), 0u);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(Polygon2D, NSidedPolygonRunsCounterClockwiseFromTheTop)
{
    struct Case
    {
        int sides;
        Vector2f scale, offset;
        std::vector<Vector2f> expected;
    };
    const Case cases[] = {
        {4, {1, 1}, {0, 0}, {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
        {4, {2, 3}, {10, -10}, {{10, -7}, {8, -10}, {10, -13}, {12, -10}}},
        {3, {1, 1}, {0, 0}, {{0, 1}, {-0.8660254f, -0.5f}, {0.8660254f, -0.5f}}},
        {1, {1, 1}, {0.5f, 0.5f}, {{0.5f, 1.5f}}},
    };
    for (const Case& c : cases)
    {
        Polygon2D polygon;
        polygon.Default();
        polygon.GenerateNSidedPolygon(c.sides, c.scale, c.offset);
        ASSERT_EQ(polygon.GetPathCount(), 1u);
        const Polygon2D::TPath& path = polygon.GetPath(0);
        ASSERT_EQ(path.size(), c.expected.size()) << c.sides;
        for (size_t i = 0; i < path.size(); ++i)
        {
            EXPECT_NEAR(path[i].x, c.expected[i].x, 1e-5f) << c.sides << " point " << i;
            EXPECT_NEAR(path[i].y, c.expected[i].y, 1e-5f) << c.sides << " point " << i;
        }
    }
    for (int sides : {0, -3})
    {
        Polygon2D polygon;
        polygon.GenerateNSidedPolygon(sides, Vector2f::one, Vector2f::zero);
        ASSERT_EQ(polygon.GetPathCount(), 1u);
        EXPECT_EQ(polygon.GetPath(0).size(), 0u);
        EXPECT_TRUE(polygon.IsEmpty());
    }
}

TEST(Polygon2D, GenerateFromCopiesOutlinesAndAddsTheOffset)
{
    Polygon2D::TPaths outlines(kMemDefault);
    outlines.resize_initialized(2);
    outlines[0] = MakePath({{0, 0}, {4, 0}, {4, 4}});
    outlines[1] = MakePath({{1, 1}, {2, 1}, {2, 2}});

    Polygon2D polygon(kMemGeometry);
    polygon.Default();
    polygon.GenerateFrom(outlines, Vector2f(0.5f, -1.0f));
    ASSERT_EQ(polygon.GetPathCount(), 2u);
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{0.5f, -1}, {4.5f, -1}, {4.5f, 3}}));
    EXPECT_EQ(Points(polygon.GetPath(1)), (std::vector<Vector2f>{{1.5f, 0}, {2.5f, 0}, {2.5f, 1}}));
    ExpectPathLabels(polygon);

    // From its own paths: only the offset applies.
    polygon.GenerateFrom(polygon.GetPaths(), Vector2f(-0.5f, 1.0f));
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(outlines[0]));

    Polygon2D::TPaths none(kMemDefault);
    polygon.GenerateFrom(none, Vector2f::one);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
}

TEST(Polygon2D, CheckConsistencyZeroesNonFinitePoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2f points[] = {{1, 2}, {nan, 3}, {4, -inf}, {inf, nan}, {-5, 6}};
    Polygon2D polygon;
    polygon.SetPoints(points, 5);
    polygon.CheckConsistency();
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{1, 2}, {0, 0}, {0, 0}, {0, 0}, {-5, 6}}));
}
} // namespace
