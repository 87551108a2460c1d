#pragma once
// Caches the collision plane found for a small cell of space and a rough direction of travel, so
// that the particle collision module's approximate mode reuses it for later particles that start
// in the same cell and move the same way instead of casting a new ray. One cache per collision
// module; not thread-safe (its owner fills and reads it on one thread at a time).
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Math/Vector3.h"

class PlaneColliderCache_dense_hashmap
{
public:
    struct PlaneData
    {
        Vector3f point;
        Vector3f normal;
        int32_t id1;
        int32_t id2;
    };

    // The keys are already hashes: their upper half is hash enough.
    struct UInt64HashFunctor
    {
        uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key >> 32); }
    };

    PlaneColliderCache_dense_hashmap();

    // Stores the plane under the cell and direction class of (position, direction), replacing what
    // was there. Always true.
    bool Replace(const Vector3f& position, const Vector3f& direction, const Vector3f& point, const Vector3f& normal,
                 int id1, int id2, float cellSize);
    // Copies out the plane stored for (position, direction); false, outputs untouched, when none is.
    bool Find(const Vector3f& position, const Vector3f& direction, Vector3f& point, Vector3f& normal, int& id1,
              int& id2, float cellSize) const;

    // The key of a position and direction: CityHash64 of the three cell coordinates, exclusive-or the
    // direction class. Cells are four times taller along y than along x and z.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    // 0/1: +x/-x, 2/3: +y/-y, 4/5: +z/-z, by the largest component (x wins ties, then y).
    static uint32_t DirectionClass(const Vector3f& direction);

private:
    core::hash_map<uint64_t, PlaneData, UInt64HashFunctor> m_Map;
};
