#pragma once
// BoundsInt: an integer box (grid and tile bounds) whose maximum corner, position + size, counts as
// inside.
#include "Runtime/Math/Simd/int3_storage.h"

struct BoundsInt
{
    math::int3_storage position;
    math::int3_storage size;

    constexpr BoundsInt() = default;
    constexpr BoundsInt(const math::int3_storage& inPosition, const math::int3_storage& inSize)
        : position(inPosition), size(inSize)
    {
    }

    // position <= p <= position + size on every axis.
    bool IsInside(const math::int3_storage& p) const;

    static const BoundsInt zero;
};
static_assert(sizeof(BoundsInt) == 24, "BoundsInt is six packed ints");

inline constexpr BoundsInt BoundsInt::zero{};

bool IsContainedInBoundsInt(const BoundsInt& inner, const BoundsInt& outer);
