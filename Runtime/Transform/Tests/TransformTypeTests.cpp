#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformTypeCalculation.h"

using namespace transformtest;

namespace
{
using TransformTypeTest = TransformTest;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(TransformTypeTest, LocalScaleGivesItsKind)
{
    struct Case
    {
        Vector3f scale;
        uint8_t type;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0},
        {{2, 2, 2}, 1},
        {{1, 2, 1}, 2},
        {{-1, 1, 1}, 6},
        {{-2, -2, -2}, 6},
        {{-1, -1, 1}, 2},
        {{1.00005f, 1.00005f, 1.00005f}, 0},
        {{1.0f, 1.0002f, 1.0f}, 2},
        {{2, 2, 1}, 2},
        {{2.0f, 2.00005f, 2.0f}, 1},
        {{2.0f, 2.0f, 1.00005f}, 2},
        {{-0.0f, 1, 1}, 6}, // the sign bit counts
        {{kNaN, 1, 1}, 0},  // NaN fails both difference tests
    };
    TestHierarchy tree = MakeFlat(0);
    for (const Case& c : cases)
    {
        tree.hierarchy->localTransforms[0].scale = c.scale;
        OnScaleChangedCalculateTransformType(tree.Access(0));
        EXPECT_EQ(tree.hierarchy->transformTypes[0], c.type)
            << "scale (" << c.scale.x << ", " << c.scale.y << ", " << c.scale.z << ")";
    }
}

TEST_F(TransformTypeTest, KindsCombineUpTheParentChain)
{
    struct Case
    {
        uint8_t grandparent, parent, child;
        TransformType combined;
    };
    const Case cases[] = {
        {0, 0, 0, kTransformTypeNoScale},
        {0, 1, 2, kTransformTypeNonUniformScale}, // uniform above non-uniform
        {0, 1, 1, kTransformTypeUniformScale},
        {0, 6, 6, kTransformTypeNonUniformScale}, // two mirrors cancel, non-uniform stays
        {6, 6, 6, TransformType(6)},              // three mirrors
        {0, 6, 0, TransformType(6)},
        {1, 0, 0, kTransformTypeUniformScale},
    };
    TestHierarchy chain = Make({-1, 0, 1});
    for (const Case& c : cases)
    {
        chain.hierarchy->transformTypes[chain.slots[0]] = c.grandparent;
        chain.hierarchy->transformTypes[chain.slots[1]] = c.parent;
        chain.hierarchy->transformTypes[chain.slots[2]] = c.child;
        EXPECT_EQ(CalculateHierarchyTransformType(chain.Access(2)), c.combined)
            << int(c.grandparent) << " " << int(c.parent) << " " << int(c.child);
    }
}

TEST_F(TransformTypeTest, MirroredParentAboveMirroredChildIsNonUniform)
{
    TestHierarchy pair = Make({-1, 0});
    pair.hierarchy->localTransforms[pair.slots[0]].scale = Vector3f(-1, 1, 1);
    pair.hierarchy->localTransforms[pair.slots[1]].scale = Vector3f(1, 1, -1);
    OnScaleChangedCalculateTransformType(pair.Access(0));
    OnScaleChangedCalculateTransformType(pair.Access(1));

    EXPECT_EQ(pair.hierarchy->transformTypes[pair.slots[0]], 6);
    EXPECT_EQ(pair.hierarchy->transformTypes[pair.slots[1]], 6);
    EXPECT_EQ(CalculateHierarchyTransformType(pair.Access(1)), kTransformTypeNonUniformScale);
    EXPECT_EQ(CalculateHierarchyTransformType(pair.Access(0)), TransformType(6));
}
