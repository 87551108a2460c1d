#include "Runtime/Geometry/Polygon2D.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"

size_t Polygon2D::GetTotalPointCount() const
{
    size_t count = 0;
    for (const TPath& path : paths)
        count += path.size();
    return count;
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    paths.resize_initialized(1);
    TPath& path = paths[0];
    path.clear_dealloc();
    if (points != nullptr)
        path.assign_range(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    if (count < 0)
    {
        ErrorString("Failed setting path count. Count is negative.");
        return;
    }
    paths.resize_initialized(static_cast<size_t>(count));
}

void Polygon2D::SetPath(int index, const TPath& path)
{
    if (paths.empty() && index == 0)
        paths.resize_initialized(1);
    if (index < 0 || static_cast<size_t>(index) >= paths.size())
    {
        // Reported at the location tools know this message by.
        DebugStringToFile("Failed setting path. Index is out of bounds.", "./Runtime/Geometry/Polygon2D", 27, -1,
                          kLogModeError);
        return;
    }
    TPath& target = paths[static_cast<size_t>(index)];
    if (&target == &path)
        return;
    target.clear_dealloc();
    target.assign_range(path.begin(), path.end());
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    if (&other == this)
        return;
    if (other.paths.empty())
    {
        paths.clear_dealloc();
        return;
    }
    paths.resize_initialized(other.paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i].assign_range(other.paths[i].begin(), other.paths[i].end());
}

void Polygon2D::Default()
{
    const Vector2f square[4] = {Vector2f(-1.0f, -1.0f), Vector2f(1.0f, -1.0f), Vector2f(1.0f, 1.0f),
                                Vector2f(-1.0f, 1.0f)};
    SetPoints(square, 4);
}

void Polygon2D::GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset)
{
    paths.clear_dealloc();
    paths.resize_initialized(1);
    if (sides <= 0)
        return;
    TPath& path = paths[0];
    path.reserve(static_cast<size_t>(sides));
    // The angle is accumulated in float, so the last points carry the summed rounding.
    const float step = 6.2831855f / static_cast<float>(sides);
    float angle = 0.0f;
    for (int k = 0; k < sides; ++k)
    {
        path.push_back(Vector2f(offset.x - std::sin(angle) * scale.x, std::cos(angle) * scale.y + offset.y));
        angle += step;
    }
}

void Polygon2D::GenerateFrom(const TPaths& outlines, const Vector2f& offset)
{
    // The polygon's own paths are already their copies.
    if (&outlines != &paths)
    {
        paths.clear_dealloc();
        paths.resize_initialized(outlines.size());
        for (size_t i = 0; i < outlines.size(); ++i)
            paths[i].assign_range(outlines[i].begin(), outlines[i].end());
    }
    if (offset == Vector2f::zero)
        return;
    for (TPath& path : paths)
    {
        for (Vector2f& point : path)
            point = point + offset;
    }
}

void Polygon2D::CheckConsistency()
{
    for (TPath& path : paths)
    {
        for (Vector2f& point : path)
        {
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                point = Vector2f::zero;
        }
    }
}
