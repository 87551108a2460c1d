#include "Runtime/Geometry/SpriteMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "External/libtess2/tesselator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_TraceShapeMarker(profiling::kProfilerCategoryRender, "SpriteMeshGenerator.TraceShape", 0);
profiling::Marker s_SimplifyMarker(profiling::kProfilerCategoryRender, "SpriteMeshGenerator.Simplify", 0);
profiling::Marker s_DecomposeMarker(profiling::kProfilerCategoryRender, "SpriteMeshGenerator.Decompose", 0);

using vertex = SpriteMeshGenerator::vertex;

struct Point
{
    int x, y;
    bool operator==(const Point& b) const { return x == b.x && y == b.y; }
};

// Moore neighbours in tracing order: left, then around through below, right and above.
const Point kNeighbours[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// The neighbour index just after `previous` as seen from `current`: where the scan around
// `current` begins.
int EntryDirection(const Point& previous, const Point& current)
{
    static const int kTable[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    const int ix = previous.x > current.x ? 7 : (previous.x < current.x ? 1 : 4);
    const int iy = previous.y > current.y ? -1 : (previous.y < current.y ? 1 : 0);
    return kTable[ix + iy];
}

// The first set neighbour of `current`, scanning from the entry direction of `previous`.
bool trace(const SpriteMeshGenerator::mask& work, const Point& previous, const Point& current, Point& next)
{
    const int start = EntryDirection(previous, current);
    for (int k = 0; k < 8; ++k)
    {
        const Point& d = kNeighbours[(start + k) % 8];
        const Point candidate{current.x + d.x, current.y + d.y};
        if (work.tst(candidate.x, candidate.y))
        {
            next = candidate;
            return true;
        }
    }
    return false;
}
} // namespace

SpriteMeshGenerator::SpriteMeshGenerator(const MemLabelId& label) : paths(label), shapeMask(label), workMask(label) {}

void SpriteMeshGenerator::invmask(const dynamic_array<vertex>& vertices)
{
    const int n = int(vertices.size());
    if (n == 0)
        return;
    const auto rowOf = [&](int i) { return int(vertices[size_t((i % n + n) % n)].position.y); };
    const auto xOf = [&](int i) { return int(vertices[size_t((i % n + n) % n)].position.x); };

    // Each row crossing toggles the points between the first vertex's x and the crossing, so that
    // pairs of crossings leave exactly the interior toggled.
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
    {
        if (rowOf(i) != rowOf(i - 1))
            start = i;
    }
    const int b = xOf(0);
    for (int done = 0, i = start; start >= 0 && done < n;)
    {
        const int row = rowOf(i);
        int last = i, low = xOf(i), high = xOf(i);
        while (last - i + 1 < n && rowOf(last + 1) == row)
        {
            ++last;
            low = std::min(low, xOf(last));
            high = std::max(high, xOf(last));
        }
        const int before = rowOf(i - 1), after = rowOf(last + 1);
        // A local extremum toggles its row twice: no net change.
        if (before != after)
        {
            const int x = before > row ? low : high;
            for (int p = std::min(b, x); p < std::max(b, x); ++p)
                workMask.inv(p, row);
        }
        done += last - i + 1;
        i = (last + 1) % n;
    }
    for (const vertex& v : vertices)
        workMask.rst(int(v.position.x), int(v.position.y));
}

bool SpriteMeshGenerator::contour(dynamic_array<vertex>& vertices, int& sign, float& area)
{
    // Tracing revisits no state within one contour; this bound only guards against a mask that
    // changed under the tracer.
    const int64_t maxSteps = 8 * int64_t(workMask.width) * workMask.height + 8;
    for (;;)
    {
        const int64_t first = workMask.find_first(m_ScanFrom);
        if (first < 0)
            return false;
        m_ScanFrom = uint64_t(first);
        const Point s{int(first % workMask.width), int(first / workMask.width)};
        sign = shapeMask.tst(s.x, s.y) ? kOutline : kHole;

        vertices.clear();
        vertices.push_back(vertex(Vector2f(float(s.x), float(s.y))));
        double signedArea = 0.0;
        Point previous{s.x - 1, s.y};
        Point current = s;
        Point next;
        for (int64_t step = 0; step < maxSteps && trace(workMask, previous, current, next); ++step)
        {
            signedArea += (double(current.x) * next.y - double(current.y) * next.x) * 0.5;
            if (next == s)
                break;
            vertices.push_back(vertex(Vector2f(float(next.x), float(next.y))));
            previous = current;
            current = next;
        }
        invmask(vertices);

        if (std::fabs(signedArea) < 4.0)
            continue;
        if ((sign == kOutline && signedArea < 0.0) || (sign == kHole && signedArea > 0.0))
            std::reverse(vertices.begin(), vertices.end());
        area = float(std::fabs(signedArea));
        return true;
    }
}

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int width, int height, float simplification,
                                    uint8_t alphaThreshold, bool holeDetection, uint32_t dilation, float outlineOffset,
                                    int simplifyMode)
{
    profiler_begin(&s_TraceShapeMarker);
    paths.clear_dealloc();
    shapeMask.initialize(pixels, width, height, alphaThreshold, dilation);
    workMask.copy_from(shapeMask);
    m_ScanFrom = 0;

    dynamic_array<vertex> vertices(kMemTempAlloc);
    int sign = kOutline;
    float area = 0.0f;
    float total = 0.0f;
    const float quarterImage = 0.25f * float(width) * float(height);
    while (contour(vertices, sign, area))
    {
        if (sign == kHole && (!holeDetection || (simplification < 0.0f && area < quarterImage)))
            continue;
        total += sign == kOutline ? area : -area;
        paths.emplace_back(vertices, width, height, sign, area, outlineOffset);
    }
    profiler_end(&s_TraceShapeMarker);

    profiler_begin(&s_SimplifyMarker);
    if (simplification < 0.0f)
        simplification = evaluateLOD(0.00040690103f, total);
    for (path& p : paths)
    {
        p.simplify(simplification, simplifyMode);
        for (vertex& v : p.vertices)
            v.position = Vector2f(std::floor(v.position.x + 0.5f), std::floor(v.position.y + 0.5f));
    }
    profiler_end(&s_SimplifyMarker);
}

float SpriteMeshGenerator::evaluateLOD(float scale, float area) const
{
    float weight = 0.0f;
    for (const path& p : paths)
        weight += p.sign == kHole ? 2.0f : float(p.vertices.size()) - 2.0f;
    const float lod = 1.0f - scale * area / weight;
    // No weight (no paths) gives no usable ratio: nothing is removed.
    return lod >= 0.0f ? std::min(lod, 1.0f) : 0.0f;
}

bool SpriteMeshGenerator::FindBounds(Rectf& out) const
{
    if (paths.empty())
        return false;
    float lowX = paths[0].minX, lowY = paths[0].minY, highX = paths[0].maxX, highY = paths[0].maxY;
    for (const path& p : paths)
    {
        lowX = std::min(lowX, p.minX);
        lowY = std::min(lowY, p.minY);
        highX = std::max(highX, p.maxX);
        highY = std::max(highY, p.maxY);
    }
    out = Rectf(lowX, lowY, highX - lowX, highY - lowY);
    return true;
}

SpriteMeshGenerator::path SpriteMeshGenerator::GetOptimizedPath(int index) const
{
    if (index < 0 || size_t(index) >= paths.size())
    {
        ErrorStringMsg("Sprite outline path %d does not exist (%zu paths)", index, paths.size());
        return path(kMemTempAlloc);
    }
    path copy(paths[size_t(index)], kMemTempAlloc);
    ProcessVertices(copy.vertices, IsStraightLine);
    return copy;
}

bool SpriteMeshGenerator::Decompose(dynamic_array<Vector2f>* vertices, dynamic_array<uint16_t>* indices,
                                    bool roundToPixels)
{
    if (paths.empty())
        return true;
    if (vertices == nullptr || indices == nullptr)
    {
        ErrorString("Sprite mesh decomposition needs vertex and index arrays");
        return false;
    }
    vertices->clear();
    indices->clear();
    profiler_begin(&s_DecomposeMarker);

    TESStesselator* tess = tessNewTess(kMemTempAlloc);
    dynamic_array<vertex> copy(kMemTempAlloc);
    for (const path& p : paths)
    {
        copy.assign_range(p.vertices.begin(), p.vertices.end());
        ProcessVertices(copy, IsStraightLine);
        if (!copy.empty())
            tessAddContour(tess, 2, &copy[0].position, int(sizeof(vertex)), int(copy.size()));
    }
    bool ok = tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr) == 1;
    if (ok)
    {
        const TESSreal* positions = tessGetVertices(tess);
        const TESSindex* elements = tessGetElements(tess);
        // The tessellator's vertices are distinct points, so each one's output index is looked up
        // once: the first emitted vertex within 1e-5 on both axes, or a new one.
        dynamic_array<int> outputIndex(size_t(tessGetVertexCount(tess)), -1, kMemTempAlloc);
        for (int e = 0; e < tessGetElementCount(tess) * 3 && ok; ++e)
        {
            int& index = outputIndex[size_t(elements[e])];
            if (index < 0)
            {
                const Vector2f p(positions[elements[e] * 2], positions[elements[e] * 2 + 1]);
                for (size_t k = 0; k < vertices->size() && index < 0; ++k)
                {
                    const Vector2f& q = (*vertices)[k];
                    if (std::fabs(q.x - p.x) <= 1e-5f && std::fabs(q.y - p.y) <= 1e-5f)
                        index = int(k);
                }
                if (index < 0)
                {
                    index = int(vertices->size());
                    vertices->push_back(p);
                }
            }
            // 16-bit indices reach 65535 vertices at most.
            if (index > 0xFFFF)
            {
                ErrorStringMsg("Sprite mesh needs more than 65536 vertices");
                ok = false;
                break;
            }
            indices->push_back(uint16_t(index));
        }
    }
    if (!ok)
    {
        vertices->clear();
        indices->clear();
    }
    else if (roundToPixels)
    {
        for (Vector2f& v : *vertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    }
    tessDeleteTess(tess);
    profiler_end(&s_DecomposeMarker);
    return ok;
}

void ProcessVertices(dynamic_array<SpriteMeshGenerator::vertex>& v,
                     bool (*test)(const Vector2f& p, const Vector2f& a, const Vector2f& b))
{
    if (v.size() == 2)
        return;
    for (size_t i = 0; i + 2 < v.size();)
    {
        if (test(v[i + 1].position, v[i].position, v[i + 2].position))
            v.erase(v.begin() + i + 1);
        else
            ++i;
    }
    if (v.size() >= 3 && test(v[0].position, v.back().position, v[1].position))
        v.erase(v.begin());
    if (v.size() >= 3 && test(v.back().position, v[v.size() - 2].position, v[0].position))
        v.pop_back();
}
