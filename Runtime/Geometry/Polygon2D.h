#pragma once
// Polygon2D: the shape container of 2D polygon colliders, sprite shapes and tiling. A list of
// paths, each an outer outline or a hole; every path array carries the polygon's memory label.
// A plain value owned by one thread at a time.
#include <cstddef>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;
    typedef dynamic_array<TPath> TPaths;

    explicit Polygon2D(const MemLabelId& label = kMemDefault) : paths(label) {}

    // True without paths or when the first path has fewer than three points.
    bool IsEmpty() const { return paths.empty() || paths[0].size() < 3; }
    size_t GetPathCount() const { return paths.size(); }
    const TPath& GetPath(size_t index) const { return paths[index]; }
    const TPaths& GetPaths() const { return paths; }
    size_t GetTotalPointCount() const;
    const MemLabelId& GetMemoryLabel() const { return paths.get_memory_label(); }

    // Releases every path.
    void Clear() { paths.clear_dealloc(); }

    // Exactly one path holding the given points.
    void SetPoints(const Vector2f* points, size_t count);
    // New paths are empty, surplus ones destroyed; a negative count is an error and changes nothing.
    void SetPathCount(int count);
    // Replaces one path with a copy; index 0 of a polygon without paths creates the path. Any other
    // index outside the path list is an error and changes nothing.
    void SetPath(int index, const TPath& path);
    void CopyFrom(const Polygon2D& other);

    // The square from (-1, -1) to (1, 1), counter-clockwise from its lower left corner.
    void Default();
    // One path of `sides` points on the ellipse of half-axes `scale` around `offset`, counter-clockwise
    // (y up) from its top; no sides give an empty path.
    void GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset);
    // The paths become copies of the outlines, moved by `offset`. A sprite's shape reaches this through
    // its custom physics shape or its generated outline.
    void GenerateFrom(const TPaths& outlines, const Vector2f& offset);

    // Points with a NaN or infinite coordinate become (0, 0).
    void CheckConsistency();

private:
    TPaths paths;
};
