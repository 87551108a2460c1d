#include "Runtime/Containers/PlaneColliderCache.h"

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/CityHash.h"

namespace
{
// floor(value) as a 32-bit cell coordinate. Values outside the 32-bit range saturate and NaN maps to
// cell 0: a plain conversion of those is undefined, and a particle with such a position (or a cell
// size of 0) must still land in some cell.
int32_t CellCoordinate(double value)
{
    const double cell = std::floor(value);
    if (!(cell == cell))
        return 0;
    if (cell <= double(INT32_MIN))
        return INT32_MIN;
    if (cell >= double(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(cell);
}
} // namespace

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap() : m_Map(kMemHashMap) {}

uint32_t PlaneColliderCache_dense_hashmap::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t PlaneColliderCache_dense_hashmap::ComputeKey(const Vector3f& position, const Vector3f& direction,
                                                      float cellSize)
{
    const double size = cellSize;
    const int32_t cell[3] = {CellCoordinate(position.x / size), CellCoordinate(position.y / (4.0 * size)),
                             CellCoordinate(position.z / size)};
    char bytes[sizeof(cell)];
    memcpy(bytes, cell, sizeof(cell));
    return CityHash64(bytes, sizeof(bytes)) ^ DirectionClass(direction);
}

bool PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& direction,
                                               const Vector3f& point, const Vector3f& normal, int id1, int id2,
                                               float cellSize)
{
    m_Map.insert_or_assign(ComputeKey(position, direction, cellSize), PlaneData{point, normal, id1, id2});
    return true;
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& direction, Vector3f& point,
                                            Vector3f& normal, int& id1, int& id2, float cellSize) const
{
    const auto found = m_Map.find(ComputeKey(position, direction, cellSize));
    if (found == m_Map.end())
        return false;
    const PlaneData& data = found->second;
    point = data.point;
    normal = data.normal;
    id1 = data.id1;
    id2 = data.id2;
    return true;
}
