#pragma once
// math::int3_storage: three packed ints, the storage form of an integer 3-vector (12 bytes, no lane
// padding), as kept in serialized and script-visible records.

namespace math
{
struct int3_storage
{
    int x, y, z;

    constexpr int3_storage() : x(0), y(0), z(0) {}
    constexpr int3_storage(int inX, int inY, int inZ) : x(inX), y(inY), z(inZ) {}

    int& operator[](int i) { return (&x)[i]; }
    const int& operator[](int i) const { return (&x)[i]; }
    constexpr bool operator==(const int3_storage& b) const { return x == b.x && y == b.y && z == b.z; }
};
static_assert(sizeof(int3_storage) == 12, "int3_storage is three packed ints");
} // namespace math
