#include <climits>

#include <gtest/gtest.h>

#include "Runtime/Geometry/BoundsInt.h"

namespace
{
using math::int3_storage;

TEST(BoundsInt, MaximumCornerIsInside)
{
    const BoundsInt box(int3_storage(1, 1, 1), int3_storage(3, 3, 3));
    EXPECT_TRUE(box.IsInside(int3_storage(2, 3, 4)));
    EXPECT_TRUE(box.IsInside(int3_storage(1, 1, 1)));
    EXPECT_TRUE(box.IsInside(int3_storage(4, 4, 4)));
    EXPECT_FALSE(box.IsInside(int3_storage(0, 0, 0)));
    EXPECT_FALSE(box.IsInside(int3_storage(2, 5, 2)));
    EXPECT_TRUE(BoundsInt::zero.IsInside(int3_storage(0, 0, 0)));

    // A maximum corner past INT_MAX does not wrap around.
    const BoundsInt huge(int3_storage(INT_MAX - 1, 0, 0), int3_storage(10, 1, 1));
    EXPECT_TRUE(huge.IsInside(int3_storage(INT_MAX, 0, 0)));
    EXPECT_FALSE(huge.IsInside(int3_storage(0, 0, 0)));
}

TEST(BoundsInt, Containment)
{
    const BoundsInt outer(int3_storage(1, 1, 1), int3_storage(3, 3, 3));
    EXPECT_TRUE(IsContainedInBoundsInt(BoundsInt(int3_storage(2, 2, 2), int3_storage(1, 1, 1)), outer));
    EXPECT_TRUE(IsContainedInBoundsInt(outer, outer));
    EXPECT_FALSE(IsContainedInBoundsInt(BoundsInt(int3_storage(2, 2, 2), int3_storage(4, 4, 4)), outer));
    EXPECT_FALSE(IsContainedInBoundsInt(BoundsInt(int3_storage(0, 2, 2), int3_storage(1, 1, 1)), outer));
    EXPECT_FALSE(IsContainedInBoundsInt(BoundsInt(int3_storage(INT_MAX, 2, 2), int3_storage(INT_MAX, 0, 0)), outer));
}
} // namespace
