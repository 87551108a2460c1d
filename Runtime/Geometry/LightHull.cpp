#include "Runtime/Geometry/LightHull.h"

#include <cmath>
#include <utility>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
constexpr int kMaxPolygonSize = 255;

// A clip keeps every inside vertex and adds two crossings per run of outside vertices, each run
// costing at least one vertex: at most count + count / 2 vertices, within the 8-bit size.
int MaxClippedPolygonSize(int count)
{
    const int bound = count + count / 2;
    return bound < kMaxPolygonSize ? bound : kMaxPolygonSize;
}

// CalcHullBounds

// One polygon's vertices in clip space, and what is left of them after the w >= 0 clip.
constexpr int kMaxFrontSize = kMaxPolygonSize + kMaxPolygonSize / 2;

Vector4f TransformToClip(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector3f xyz = m.MultiplyPoint3(p);
    return Vector4f(xyz, m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

Vector4f Lerp(const Vector4f& a, const Vector4f& b, float t)
{
    return Vector4f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

// Keeps the vertices whose distance is >= 0 and inserts a point on every edge whose ends lie strictly
// on opposite sides. A NaN distance is neither kept nor crossed.
template <typename Distance, typename Emit>
void ClipHomogeneous(const Vector4f* in, int count, Distance distance, Emit emit)
{
    for (int k = 0; k < count; ++k)
    {
        const Vector4f& a = in[k];
        const Vector4f& b = in[k + 1 < count ? k + 1 : 0];
        const float da = distance(a);
        const float db = distance(b);
        if (da >= 0.0f)
            emit(a);
        if (da * db < 0.0f)
            emit(Lerp(a, b, da / (da - db)));
    }
}

// ClipPolysByPlane

enum class ClipResult
{
    kClippedAway,
    kClipped,
    kOverflow,
};

ClipResult ClipPolygon(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t* outCount, Vector3f* out,
                       uint8_t* capCount, Vector3f* cap)
{
    *outCount = 0;
    if (count < 3)
        return ClipResult::kClippedAway;

    const uint8_t capStart = *capCount;
    int emitted = 0;
    int capped = capStart;
    const auto emit = [&](const Vector3f& v)
    {
        if (emitted == kMaxPolygonSize)
            return false;
        out[emitted++] = v;
        return true;
    };
    const auto emitCrossing = [&](const Vector3f& a, const Vector3f& b)
    {
        Vector3f crossing;
        if (!IntersectSegmentPlane(a, b, plane, &crossing))
            return true;
        if (capped == kMaxPolygonSize || !emit(crossing))
            return false;
        cap[capped++] = crossing;
        return true;
    };

    // Classified once, so that an edge and its neighbour agree on their shared vertex.
    bool inside[kMaxPolygonSize];
    for (int k = 0; k < count; ++k)
        inside[k] = plane.GetDistanceToPoint(in[k]) >= 0.0f;

    for (int k = 0; k < count; ++k)
    {
        const int next = k + 1 < count ? k + 1 : 0;
        bool fits = true;
        if (inside[k] && inside[next])
            fits = emit(in[next]);
        else if (inside[k])
            fits = emitCrossing(in[k], in[next]);
        else if (inside[next])
            fits = emitCrossing(in[k], in[next]) && emit(in[next]);
        if (!fits)
        {
            *capCount = capStart;
            return ClipResult::kOverflow;
        }
    }
    *outCount = static_cast<uint8_t>(emitted);
    *capCount = static_cast<uint8_t>(capped);
    return emitted != 0 ? ClipResult::kClipped : ClipResult::kClippedAway;
}

void ReportOverflow()
{
    ErrorString("Polygon clipping refused: the result would exceed 255 vertices");
}

// CalculateFocusedLightHull

// The six frustum faces, then at most one cap per clipping plane but the last.
constexpr int kMaxHullPolygons = 6 + 5;

struct PolygonList
{
    explicit PolygonList(const MemLabelId& label) : vertices(label) {}

    dynamic_array<Vector3f> vertices;
    int vertexCount = 0;
    uint8_t sizes[kMaxHullPolygons];
    int polygonCount = 0;
};

// Appends one clipped polygon per polygon of `in` that survives, plus the cap when asked. False on
// overflow.
bool ClipPolygonList(const PolygonList& in, const Plane& plane, bool addCap, PolygonList& out)
{
    int capacity = addCap ? kMaxPolygonSize : 0;
    for (int i = 0; i < in.polygonCount; ++i)
        capacity += MaxClippedPolygonSize(in.sizes[i]);
    out.vertices.resize_uninitialized(capacity);
    out.vertexCount = 0;
    out.polygonCount = 0;

    Vector3f cap[kMaxPolygonSize];
    uint8_t capCount = 0;
    const Vector3f* polygon = in.vertices.data();
    for (int i = 0; i < in.polygonCount; ++i)
    {
        uint8_t clippedCount;
        const ClipResult result = ClipPolygon(in.sizes[i], polygon, plane, &clippedCount,
                                              out.vertices.data() + out.vertexCount, &capCount, cap);
        polygon += in.sizes[i];
        if (result == ClipResult::kOverflow)
            return false;
        if (result == ClipResult::kClipped)
        {
            out.sizes[out.polygonCount++] = clippedCount;
            out.vertexCount += clippedCount;
        }
    }
    if (addCap && capCount != 0)
    {
        // The crossings close the hull where the plane cut it.
        for (int k = 0; k < capCount; ++k)
            out.vertices[out.vertexCount + k] = cap[k];
        out.sizes[out.polygonCount++] = capCount;
        out.vertexCount += capCount;
    }
    return true;
}

// Where q - lightDir * s leaves the box for s in [0, 1e30], by slabs over z, y, then x. q lies in the
// box (up to rounding), so the entry is at s = 0 and the exit is the point sought.
bool FindExitAgainstLight(const Vector3f& q, const Vector3f& lightDir, const MinMaxAABB& box, Vector3f& exit)
{
    float sEnter = 0.0f;
    float sExit = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (std::fabs(lightDir[axis]) <= 1e-10f)
        {
            if (!(q[axis] >= box.m_Min[axis] && q[axis] <= box.m_Max[axis]))
                return false;
            continue;
        }
        const float step = -lightDir[axis];
        float t0 = (box.m_Min[axis] - q[axis]) / step;
        float t1 = (box.m_Max[axis] - q[axis]) / step;
        if (t0 > t1)
            std::swap(t0, t1);
        if (!(t0 <= t1))
            return false;
        sEnter = t0 > sEnter ? t0 : sEnter;
        sExit = t1 < sExit ? t1 : sExit;
        if (sEnter > sExit)
            return false;
    }
    exit = q - lightDir * sExit;
    return true;
}
} // namespace

void CalcHullBounds(const Vector3f* vertices, const uint8_t* polygonSizes, uint8_t polygonCount, const Matrix4x4f& m,
                    MinMaxAABB& out)
{
    out = MinMaxAABB();
    Vector4f clip[kMaxPolygonSize];
    Vector4f front[kMaxFrontSize];
    const Vector3f* polygon = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = polygonSizes[i];
        for (int k = 0; k < count; ++k)
            clip[k] = TransformToClip(m, polygon[k]);
        polygon += count;

        int frontCount = 0;
        ClipHomogeneous(
            clip, count, [](const Vector4f& v) { return v.w; }, [&](const Vector4f& v) { front[frontCount++] = v; });
        ClipHomogeneous(
            front, frontCount, [](const Vector4f& v) { return v.z + v.w; },
            [&](const Vector4f& v)
            {
                const Vector3f p(v.x / v.w, v.y / v.w, v.z / v.w);
                if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
                    out.Encapsulate(p);
            });
    }

    const Vector3f& lo = out.m_Min;
    const Vector3f& hi = out.m_Max;
    if (lo.x > 1.0f || lo.y > 1.0f || lo.z > 1.0f || hi.x < -1.0f || hi.y < -1.0f || hi.z < -1.0f)
        out = MinMaxAABB();
    out.m_Min = Max(out.m_Min, -Vector3f::one);
    out.m_Max = Min(out.m_Max, Vector3f::one);
}

void CalculateFocusedLightHull(const Vector3f frustum[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               dynamic_array<Vector3f>& out)
{
    static constexpr uint8_t kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                             {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane planes[6] = {Plane(Vector3f::yAxis, -lo.y), Plane(-Vector3f::yAxis, hi.y),
                             Plane(Vector3f::xAxis, -lo.x), Plane(-Vector3f::xAxis, hi.x),
                             Plane(Vector3f::zAxis, -lo.z), Plane(-Vector3f::zAxis, hi.z)};

    PolygonList lists[2] = {PolygonList(kMemTempAlloc), PolygonList(kMemTempAlloc)};
    lists[0].vertices.resize_uninitialized(24);
    for (int face = 0; face < 6; ++face)
    {
        for (int k = 0; k < 4; ++k)
            lists[0].vertices[face * 4 + k] = frustum[kFaces[face][k]];
        lists[0].sizes[face] = 4;
    }
    lists[0].vertexCount = 24;
    lists[0].polygonCount = 6;

    for (int p = 0; p < 6; ++p)
    {
        if (!ClipPolygonList(lists[p & 1], planes[p], p < 5, lists[(p + 1) & 1]))
        {
            ReportOverflow();
            return;
        }
    }

    const PolygonList& hull = lists[0];
    if (hull.vertexCount == 0)
        return;
    out.reserve(out.size() + 2 * static_cast<size_t>(hull.vertexCount));
    for (int k = 0; k < hull.vertexCount; ++k)
    {
        const Vector3f& q = hull.vertices[k];
        out.push_back(q);
        Vector3f exit;
        if (FindExitAgainstLight(q, lightDir, sceneBounds, exit))
            out.push_back(exit);
    }
}

bool ClipPolysByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t* outCount, Vector3f* out,
                      uint8_t* capCount, Vector3f* cap)
{
    const ClipResult result = ClipPolygon(count, in, plane, outCount, out, capCount, cap);
    if (result == ClipResult::kOverflow)
        ReportOverflow();
    return result == ClipResult::kClipped;
}
