#pragma once
// SpriteMeshGenerator turns the alpha of a sprite's pixels into outline paths and a triangle mesh:
// tight sprite meshes and generated physics outlines come from it. The alpha is thresholded into a
// mask of pixel corners, closed contours (outlines and holes) are traced one after another while
// their interiors are erased, each contour becomes an optimised path that is simplified and
// rounded to whole pixels, and Decompose triangulates all paths together. One generator belongs
// to one thread at a time; its working arrays use the temporary label.
#include <cstdint>

#include "External/boost/dynamic_bitset.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ColorRGBA32;
struct Rectf;

class SpriteMeshGenerator
{
public:
    // The contour signs stored in a path.
    static constexpr int kOutline = '+';
    static constexpr int kHole = '-';

    struct vertex
    {
        Vector2f position;
        Vector2f normal;
        int convexity = 0; // +1 or -1 once computed
        float accumulatedCost = 0.0f;
        float cost = 0.0f;
        float displacement = 0.0f;

        vertex() = default;
        explicit vertex(const Vector2f& p) : position(p) {}
    };

    // A bit per point, bit x + y * width; reads outside are false and writes outside are ignored.
    class mask
    {
    public:
        explicit mask(const MemLabelId& label = kMemTempAlloc) : bits(label) {}

        // Builds the corner lattice, (width + 1) x (height + 1) points, of the pixels whose alpha is
        // above the threshold, after growing them by `dilation` pixels (city-block distance).
        void initialize(const ColorRGBA32* pixels, int width, int height, uint8_t alphaThreshold, uint32_t dilation);
        void copy_from(const mask& other);

        bool tst(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height && bits.test(uint64_t(x) + uint64_t(y) * width);
        }
        void inv(int x, int y)
        {
            if (x >= 0 && y >= 0 && x < width && y < height)
            {
                const uint64_t index = uint64_t(x) + uint64_t(y) * width;
                bits.set(index, !bits.test(index));
            }
        }
        void rst(int x, int y)
        {
            if (x >= 0 && y >= 0 && x < width && y < height)
                bits.reset(uint64_t(x) + uint64_t(y) * width);
        }
        // The first set bit at or after `from`, or -1.
        int64_t find_first(uint64_t from) const;

        int width = 0;
        int height = 0;
        dynamic_bitset bits;
    };

    struct path_segment
    {
        int from = 0;
        int to = 0;
        int farthest = -1; // the vertex farthest from the segment, -1 for from == to
        int span = 0;      // vertices from `from` up to, not including, `to`

        // Measures the vertices of [from, to) against the segment from-to; returns `farthest`.
        int max_distance(const dynamic_array<vertex>& vertices, int from, int to);
    };

    // One contour as a polygon. Indices wrap: i outside [0, n) is taken modulo n.
    class path
    {
    public:
        explicit path(const MemLabelId& label = kMemTempAlloc);
        // Copies the contour, fits straight runs pushed outward by `offset`, and keeps the result
        // as the source every simplification restarts from.
        path(const dynamic_array<vertex>& contour, int width, int height, int sign, float area, float offset,
             const MemLabelId& label);
        path(const path& other, const MemLabelId& label);
        path(const path& other) : path(other, other.vertices.get_memory_label()) {}
        path& operator=(const path& other) = default;

        // For paths given directly as points: stores the size and computes the bounds.
        void SetSizeUnOptimized(int width, int height);

        bool opt(float offset);
        void bbox();
        // Restores the source and reduces it toward (1 - amount) of its vertices: mode 1 removes
        // vertices by area cost without cutting into the shape, any other mode keeps the most
        // important split points. Paths of fewer than 5 vertices are only restored.
        void simplify(float amount, int mode);

        bool dec(int i);
        bool inf(int i);
        void cvx_cost(int i);
        void cve_cost(int i);
        int min_cost() const;
        bool select();
        int find_max_distance(int i) const;
        void fit(dynamic_array<int>& out, int first, int last) const;
        bool self_intersect(Vector2f a, Vector2f b) const;
        void clip();
        void clip_edge(int side);
        bool clip_test(Vector2f p, int side) const;
        Vector2f clip_isec(Vector2f a, Vector2f b, int side) const;

        dynamic_array<vertex> vertices;
        int width = 0;
        int height = 0;
        int sign = kOutline;
        float area = 0.0f;
        // The allowed bounds: the vertices' extent clamped to the image.
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        dynamic_array<vertex> source;
        dynamic_array<int> dirty;

    private:
        int wrap(int i) const;
        vertex& at(int i) { return vertices[size_t(wrap(i))]; }
        const vertex& at(int i) const { return vertices[size_t(wrap(i))]; }
        void simplify_by_cost(float keep);
        void simplify_by_split(float keep);
        // Whether the vertices other than c, its neighbours moved, still reach the bounds.
        bool reaches_bounds_without(int c, const Vector2f& movedPrev, const Vector2f& movedNext) const;
    };

    explicit SpriteMeshGenerator(const MemLabelId& label = kMemTempAlloc);

    // Traces and simplifies the pixels' shape into `paths`. `simplification` in [0, 1] is the
    // fraction of vertices to remove; a negative value picks an amount from the shape's size.
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float simplification, uint8_t alphaThreshold,
                   bool holeDetection, uint32_t dilation, float outlineOffset, int simplifyMode);
    // Triangulates all paths (holes cut out). Without paths the outputs are left as they are;
    // otherwise they are cleared first, and stay empty when triangulation fails (false, logged).
    bool Decompose(dynamic_array<Vector2f>* vertices, dynamic_array<uint16_t>* indices, bool roundToPixels);
    // A copy of one path without its collinear vertices; an index outside the paths is an error and
    // gives an empty path.
    path GetOptimizedPath(int index) const;
    // The union of the paths' bounds; false without paths.
    bool FindBounds(Rectf& out) const;
    float evaluateLOD(float scale, float area) const;

    const dynamic_array<path>& GetPaths() const { return paths; }

private:
    bool contour(dynamic_array<vertex>& vertices, int& sign, float& area);
    void invmask(const dynamic_array<vertex>& vertices);

    dynamic_array<path> paths;
    mask shapeMask;
    mask workMask;
    // Bits before this one are known clear in workMask: tracing and erasing only touch later bits.
    uint64_t m_ScanFrom = 0;
};

// Removes every vertex for which test(vertex, previous, next) holds, walking from the front, then
// checks the first and the last vertex across the closing edge. Paths of 2 vertices stay as they are.
void ProcessVertices(dynamic_array<SpriteMeshGenerator::vertex>& v,
                     bool (*test)(const Vector2f& p, const Vector2f& a, const Vector2f& b));
// Whether p lies within 1e-4 of the segment a-b.
bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b);

static_assert(sizeof(SpriteMeshGenerator::vertex) == 32,
              "a vertex record is 32 bytes; Decompose reads it with that stride");
