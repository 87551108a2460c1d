#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Geometry/SpriteMeshGenerator.h"

namespace
{
using vertex = SpriteMeshGenerator::vertex;

float Cross(const Vector2f& u, const Vector2f& v)
{
    return u.x * v.y - u.y * v.x;
}

float Dot(const Vector2f& u, const Vector2f& v)
{
    return u.x * v.x + u.y * v.y;
}

float Length(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}

// The code of the step from a to b: 1 right, 2 right-up, 3 up, 4 left-up, 5 left, 6 left-down,
// 7 down, 0 right-down; -1 for no step.
int DirectionCode(const Vector2f& a, const Vector2f& b)
{
    static const int kTable[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    const int ix = a.x > b.x ? 7 : (a.x < b.x ? 1 : 4);
    const int iy = a.y > b.y ? -1 : (a.y < b.y ? 1 : 0);
    return kTable[ix + iy];
}

// Whether two floats lie within 10 representable values of each other.
bool WithinTenUlps(float a, float b)
{
    int32_t ia, ib;
    memcpy(&ia, &a, sizeof(ia));
    memcpy(&ib, &b, sizeof(ib));
    // Negative floats map below zero so that the integers are ordered like the floats.
    if (ia < 0)
        ia = INT32_MIN - ia;
    if (ib < 0)
        ib = INT32_MIN - ib;
    return std::llabs(int64_t(ia) - int64_t(ib)) <= 10;
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Length(p - (a + ab * t));
}
} // namespace

bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    return DistanceToSegment(p, a, b) <= 1e-4f;
}

SpriteMeshGenerator::path::path(const MemLabelId& label) : vertices(label), source(label), dirty(label) {}

SpriteMeshGenerator::path::path(const dynamic_array<vertex>& contour, int inWidth, int inHeight, int inSign,
                                float inArea, float offset, const MemLabelId& label)
    : vertices(contour, label), width(inWidth), height(inHeight), sign(inSign), area(inArea), source(label),
      dirty(label)
{
    opt(offset);
    bbox();
    source.assign_range(vertices.begin(), vertices.end());
}

SpriteMeshGenerator::path::path(const path& other, const MemLabelId& label)
    : vertices(other.vertices, label), width(other.width), height(other.height), sign(other.sign), area(other.area),
      minX(other.minX), minY(other.minY), maxX(other.maxX), maxY(other.maxY), source(other.source, label),
      dirty(other.dirty, label)
{
}

int SpriteMeshGenerator::path::wrap(int i) const
{
    const int n = int(vertices.size());
    if (i >= 0)
        return i < n ? i : i % n;
    return n - 1 - ((-i - 1) % n);
}

void SpriteMeshGenerator::path::SetSizeUnOptimized(int inWidth, int inHeight)
{
    width = inWidth;
    height = inHeight;
    bbox();
}

void SpriteMeshGenerator::path::bbox()
{
    float lowX = FLT_MAX, lowY = FLT_MAX, highX = FLT_MIN, highY = FLT_MIN;
    for (const vertex& v : vertices)
    {
        lowX = std::min(lowX, v.position.x);
        lowY = std::min(lowY, v.position.y);
        highX = std::max(highX, v.position.x);
        highY = std::max(highY, v.position.y);
    }
    minX = std::clamp(lowX, 0.0f, float(width));
    minY = std::clamp(lowY, 0.0f, float(height));
    maxX = std::clamp(highX, 0.0f, float(width));
    maxY = std::clamp(highY, 0.0f, float(height));
}

void SpriteMeshGenerator::path::fit(dynamic_array<int>& out, int first, int last) const
{
    // The ends of the ranges still to fit; splitting the range [first, end] at m fits [first, m]
    // first and then goes on from m.
    dynamic_array<int> ends(kMemTempAlloc);
    ends.push_back(last);
    while (!ends.empty())
    {
        const int end = ends.back();
        if (end != first && end != first + 1)
        {
            const Vector2f a = at(first).position;
            const Vector2f chord = at(end).position - a;
            float best = -1.0f;
            int split = first;
            for (int i = first + 1; i <= end; ++i)
            {
                const float deviation = std::fabs(Cross(chord, at(i).position - a));
                if (deviation > best)
                {
                    best = deviation;
                    split = i;
                }
            }
            const double tolerance = 0.5 * std::max(std::fabs(double(chord.x)), std::fabs(double(chord.y)));
            if (double(best) > tolerance)
            {
                ends.push_back(split);
                continue;
            }
        }
        out.push_back(end);
        first = end;
        ends.pop_back();
    }
}

bool SpriteMeshGenerator::path::opt(float offset)
{
    const int n = int(vertices.size());
    if (n <= 2)
        return false;

    // Break the closed staircase into runs of at most two neighbouring step directions.
    dynamic_array<int> breaks(kMemTempAlloc);
    breaks.push_back(0);
    bool seen[8] = {};
    int seenCount = 0;
    int runCode = -1;
    for (int i = 0; i < n; ++i)
    {
        const int code = DirectionCode(at(i).position, at(i + 1).position);
        if (code < 0)
            continue;
        if (runCode >= 0)
        {
            if (!seen[code])
            {
                seen[code] = true;
                ++seenCount;
            }
            const bool neighbour = code == runCode || code == (runCode + 1) % 8 || code == (runCode + 7) % 8;
            if (neighbour && seenCount <= 2)
                continue;
            memset(seen, 0, sizeof(seen));
            seenCount = 0;
            breaks.push_back(i);
        }
        // This edge opens the run that starts at its first vertex.
        runCode = code;
        seen[code] = true;
        seenCount = 1;
    }

    dynamic_array<int> out(kMemTempAlloc);
    for (size_t b = 0; b < breaks.size(); ++b)
    {
        const int first = breaks[b];
        const int last = b + 1 < breaks.size() ? breaks[b + 1] : breaks[0] + n;
        fit(out, first, last);
    }
    dynamic_array<vertex> fitted(vertices.get_memory_label());
    fitted.reserve(out.size());
    for (int index : out)
        fitted.push_back(vertex(at(index).position));
    vertices = fitted;

    // All normals first: moving a vertex must not bend its neighbours' normals.
    for (int i = 0; i < int(vertices.size()); ++i)
        dec(i);
    for (vertex& v : vertices)
        v.position = v.position + v.normal * offset;
    return true;
}

bool SpriteMeshGenerator::path::dec(int i)
{
    if (vertices.size() <= 2)
        return false;
    const Vector2f cur = at(i).position;
    const Vector2f a = at(i - 1).position - cur;
    const Vector2f b = cur - at(i + 1).position;
    const float la = Length(a), lb = Length(b);
    Vector2f sum;
    if (la > 1e-5f)
        sum = sum + Vector2f(-a.y, a.x) * (1.0f / la);
    if (lb > 1e-5f)
        sum = sum + Vector2f(-b.y, b.x) * (1.0f / lb);
    const float ls = Length(sum);
    at(i).normal = ls > 1e-5f ? sum * (1.0f / ls) : Vector2f::zero;
    return true;
}

bool SpriteMeshGenerator::path::inf(int i)
{
    if (vertices.empty())
        return false;
    const Vector2f prev = at(i - 1).position, next = at(i + 1).position, cur = at(i).position;
    const float s = Cross(next - prev, cur - prev);
    int convexity;
    if (s > 0.0f)
        convexity = 1;
    else if (s < 0.0f)
        convexity = -1;
    else
    {
        const float dy = prev.y - next.y;
        convexity = dy < 0.0f || (dy == 0.0f && next.x - prev.x < 0.0f) ? 1 : -1;
    }
    at(i).convexity = convexity;
    return true;
}

void SpriteMeshGenerator::path::cve_cost(int i)
{
    vertex& v = at(i);
    v.displacement = 0.0f;
    if (vertices.size() < 3)
    {
        v.cost = -1.0f;
        return;
    }
    const Vector2f prev = at(i - 1).position, next = at(i + 1).position;
    const float c = Cross(next - prev, v.position - prev);
    v.cost = c >= 0.0f ? c : -1.0f;
}

void SpriteMeshGenerator::path::cvx_cost(int i)
{
    vertex& v = at(i);
    v.cost = -1.0f;
    v.displacement = 0.0f;
    if (vertices.size() < 5)
        return;
    const Vector2f np = at(i - 1).normal, nn = at(i + 1).normal;
    const float alignment = Dot(np, nn);
    // Perpendicular or parallel neighbour normals cannot meet in a single displacement.
    if (alignment < 0.0f || WithinTenUlps(alignment, 0.0f) || WithinTenUlps(alignment, 1.0f))
        return;

    const Vector2f P = at(i - 1).position, N = at(i + 1).position, V = v.position;
    const Vector2f PN = P - N, Q = V - P;
    const float A = np.y * nn.x - np.x * nn.y;
    const float B = Cross(PN, np) + Cross(nn - np, Q);
    const float C = Cross(PN, Q);
    float F;
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) <= 1e-5f)
            return;
        F = C / B;
    }
    else
    {
        const float D = B * B - 4.0f * A * C;
        if (D < 0.0f)
            return;
        const float root = std::sqrt(D);
        const float r1 = (B + root) / (2.0f * A), r2 = (B - root) / (2.0f * A);
        F = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(F >= 0.0f))
        return; // negative or NaN

    const Vector2f P2 = at(i - 2).position, N2 = at(i + 2).position;
    const Vector2f Pm = P + np * F, Nm = N + nn * F;
    // Twice the area between the chain prev2, prev, cur, next, next2 and prev2, P', N', next2.
    v.cost = (N.y - Nm.y) * (N2.x - Nm.x) - (Nm.y - N2.y) * (Nm.x - N.x) + (N.y - V.y) * (Nm.x - V.x) -
             (V.y - Nm.y) * (V.x - N.x) + (P.y - Pm.y) * (V.x - Pm.x) - (Pm.y - V.y) * (Pm.x - P.x) +
             (P.y - P2.y) * (Pm.x - P2.x) - (P2.y - Pm.y) * (P2.x - P.x);
    v.displacement = F;
}

int SpriteMeshGenerator::path::min_cost() const
{
    int best = -1;
    float bestCost = 0.0f;
    for (int i = 0; i < int(vertices.size()); ++i)
    {
        const vertex& v = vertices[size_t(i)];
        if (!(v.cost >= 0.0f))
            continue;
        const float total = v.accumulatedCost + v.cost;
        if (best < 0 || total < bestCost)
        {
            best = i;
            bestCost = total;
        }
    }
    return best;
}

bool SpriteMeshGenerator::path::self_intersect(Vector2f a, Vector2f b) const
{
    const Vector2f ab = b - a;
    const int n = int(vertices.size());
    for (int i = 0; i < n; ++i)
    {
        const Vector2f p = at(i).position, q = at(i + 1).position;
        if (p == a || p == b || q == a || q == b)
            continue;
        const Vector2f pq = q - p;
        const float denominator = Cross(ab, pq);
        if (std::fabs(denominator) < 1e-5f)
            continue;
        const float t = Cross(p - a, pq) / denominator;
        const float u = Cross(p - a, ab) / denominator;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)
            return true;
    }
    return false;
}

bool SpriteMeshGenerator::path::reaches_bounds_without(int c, const Vector2f& movedPrev,
                                                       const Vector2f& movedNext) const
{
    const int n = int(vertices.size());
    const int prev = wrap(c - 1), next = wrap(c + 1);
    float lowX = FLT_MAX, lowY = FLT_MAX, highX = -FLT_MAX, highY = -FLT_MAX;
    for (int i = 0; i < n; ++i)
    {
        if (i == c)
            continue;
        const Vector2f p = i == prev ? movedPrev : (i == next ? movedNext : vertices[size_t(i)].position);
        lowX = std::min(lowX, p.x);
        lowY = std::min(lowY, p.y);
        highX = std::max(highX, p.x);
        highY = std::max(highY, p.y);
    }
    return !(lowX > minX || lowY > minY || highX < maxX || highY < maxY);
}

bool SpriteMeshGenerator::path::select()
{
    const int n = int(vertices.size());
    if (n <= 4)
        return false;
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int c = min_cost();
        if (c < 0)
            return false;
        vertex& v = vertices[size_t(c)];
        vertex& prev = at(c - 1);
        vertex& next = at(c + 1);
        // A convex vertex goes by moving both neighbours out along their normals until the
        // vertex lies on the line between them; a concave one by joining its neighbours.
        const bool convex = v.convexity == -1;
        const Vector2f movedPrev = convex ? prev.position + prev.normal * v.displacement : prev.position;
        const Vector2f movedNext = convex ? next.position + next.normal * v.displacement : next.position;
        const bool crosses = convex ? self_intersect(at(c - 2).position, movedPrev) ||
                                          self_intersect(movedPrev, movedNext) ||
                                          self_intersect(movedNext, at(c + 2).position)
                                    : self_intersect(prev.position, next.position);
        if (crosses)
        {
            v.cost = -1.0f;
            continue;
        }
        // Checked before anything moves: a removal that would pull the polygon inside its bounds
        // ends the simplification and leaves the polygon as it is.
        if (!reaches_bounds_without(c, movedPrev, movedNext))
            return false;

        prev.position = movedPrev;
        next.position = movedNext;
        prev.accumulatedCost += v.cost;
        next.accumulatedCost += v.cost;
        if (convex)
        {
            dirty.push_back(wrap(c - 2));
            dirty.push_back(wrap(c - 1));
            dirty.push_back(wrap(c + 1));
            dirty.push_back(wrap(c + 2));
        }
        else
        {
            dirty.push_back(c);
            dirty.push_back(wrap(c + 1));
        }
        vertices.erase(vertices.begin() + c);
        for (int& index : dirty)
        {
            if (index > c)
                --index;
        }
        return true;
    }
    return false;
}

void SpriteMeshGenerator::path::simplify(float amount, int mode)
{
    vertices = source;
    dirty.clear();
    if (vertices.size() < 5)
        return;
    const float keep = amount < 0.0f ? 1.0f : 1.0f - std::min(1.0f, amount);
    if (mode == 1)
        simplify_by_cost(keep);
    else
        simplify_by_split(keep);
}

void SpriteMeshGenerator::path::simplify_by_cost(float keep)
{
    const int target = std::max(5, int(keep * float(vertices.size())));
    for (int i = 0; i < int(vertices.size()); ++i)
        dirty.push_back(i);
    for (;;)
    {
        const int before = int(vertices.size());
        for (int i : dirty)
        {
            dec(i);
            inf(i);
        }
        for (int i : dirty)
        {
            if (at(i).convexity == 1)
                cve_cost(i);
            else
                cvx_cost(i);
        }
        dirty.clear();
        const bool removed = select();
        if (!(before > target && removed))
            break;
    }
    dirty.clear();
    if (sign == kOutline)
        clip();
}

int SpriteMeshGenerator::path_segment::max_distance(const dynamic_array<vertex>& vertices, int inFrom, int inTo)
{
    from = inFrom;
    to = inTo;
    farthest = -1;
    span = 0;
    const int n = int(vertices.size());
    if (from == to || n == 0)
        return farthest;
    const Vector2f a = vertices[size_t(from)].position, b = vertices[size_t(to)].position;
    float best = -1.0f;
    for (int i = from; i != to; i = (i + 1) % n)
    {
        const float d = DistanceToSegment(vertices[size_t(i)].position, a, b);
        if (d >= best)
        {
            best = d;
            farthest = i;
        }
        ++span;
    }
    return farthest;
}

int SpriteMeshGenerator::path::find_max_distance(int i) const
{
    const Vector2f from = at(i).position;
    int farthest = i;
    float best = -1.0f;
    for (int k = 0; k < int(vertices.size()); ++k)
    {
        const float d = Length(vertices[size_t(k)].position - from);
        if (d >= best)
        {
            best = d;
            farthest = k;
        }
    }
    return farthest;
}

void SpriteMeshGenerator::path::simplify_by_split(float keep)
{
    const int n = int(vertices.size());
    const int f = find_max_distance(0);
    const int g = find_max_distance(f);

    // A heap with the largest span on top.
    const auto smallerSpan = [](const path_segment& a, const path_segment& b) { return a.span < b.span; };
    dynamic_array<path_segment> queue(kMemTempAlloc);
    const auto push = [&](int from, int to)
    {
        path_segment segment;
        if (segment.max_distance(vertices, from, to) >= 0)
        {
            queue.push_back(segment);
            std::push_heap(queue.begin(), queue.end(), smallerSpan);
        }
    };
    push(f, g);
    push(g, f);

    dynamic_array<bool> kept(size_t(n), false, kMemTempAlloc);
    kept[size_t(f)] = true;
    kept[size_t(g)] = true;
    const int pops = std::max(4, int(keep * float(n))) - 2;
    for (int popped = 0; !queue.empty();)
    {
        std::pop_heap(queue.begin(), queue.end(), smallerSpan);
        const path_segment segment = queue.back();
        queue.pop_back();
        kept[size_t(segment.farthest)] = true;
        if (++popped == pops)
            break;
        push(segment.from, segment.farthest);
        push(segment.farthest, segment.to);
    }

    dynamic_array<vertex> result(vertices.get_memory_label());
    for (int i = 0; i < n; ++i)
    {
        if (kept[size_t(i)])
            result.push_back(source[size_t(i)]);
    }
    vertices = result;
}

bool SpriteMeshGenerator::path::clip_test(Vector2f p, int side) const
{
    switch (side)
    {
        case 1:
            return p.x >= minX;
        case 2:
            return p.x <= maxX;
        case 4:
            return p.y <= maxY;
        default:
            return p.y >= minY;
    }
}

Vector2f SpriteMeshGenerator::path::clip_isec(Vector2f a, Vector2f b, int side) const
{
    const double k = (double(b.y) - a.y) / (double(b.x) - a.x);
    const double c = double(a.y) - double(a.x) * k;
    if (side == 1 || side == 2)
    {
        const double x = side == 1 ? minX : maxX;
        return Vector2f(float(x), float(c + k * x));
    }
    const double y = side == 4 ? maxY : minY;
    if (!std::isfinite(k))
        return Vector2f(a.x, float(y));
    return Vector2f(float((y - c) / k), float(y));
}

void SpriteMeshGenerator::path::clip_edge(int side)
{
    const int n = int(vertices.size());
    if (n == 0)
        return;
    dynamic_array<vertex> result(vertices.get_memory_label());
    for (int i = 0; i < n; ++i)
    {
        const vertex& prev = at(i - 1);
        const vertex& cur = vertices[size_t(i)];
        const bool prevInside = clip_test(prev.position, side);
        const bool curInside = clip_test(cur.position, side);
        if (curInside)
        {
            if (!prevInside)
                result.push_back(vertex(clip_isec(prev.position, cur.position, side)));
            result.push_back(cur);
        }
        else if (prevInside)
        {
            result.push_back(vertex(clip_isec(prev.position, cur.position, side)));
        }
    }
    vertices = result;
}

void SpriteMeshGenerator::path::clip()
{
    clip_edge(1);
    clip_edge(2);
    clip_edge(8);
    clip_edge(4);
}
