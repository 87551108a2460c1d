#include "Runtime/Geometry/BoundsInt.h"

#include <cstdint>

bool BoundsInt::IsInside(const math::int3_storage& p) const
{
    // In 64 bits, so a maximum corner beyond the int range does not wrap.
    for (int i = 0; i < 3; ++i)
        if (p[i] < position[i] || int64_t(p[i]) > int64_t(position[i]) + size[i])
            return false;
    return true;
}

bool IsContainedInBoundsInt(const BoundsInt& inner, const BoundsInt& outer)
{
    for (int i = 0; i < 3; ++i)
        if (outer.position[i] > inner.position[i])
            return false;
    for (int i = 0; i < 3; ++i)
        if (int64_t(inner.position[i]) + inner.size[i] > int64_t(outer.position[i]) + outer.size[i])
            return false;
    return true;
}
