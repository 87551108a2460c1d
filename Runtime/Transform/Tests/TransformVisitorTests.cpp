// Transforms under the reference visitor and the type-tree-driven reader: what the collection of a
// game object's own hierarchy reaches through them, and local values read from a stored tree of
// another layout and byte order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"

using namespace transformtest;

namespace
{
class TransformVisitorTest : public TransformComponentTest
{
};

TEST_F(TransformVisitorTest, CollectionReachesChildTransformsAndTheirGameObjects)
{
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    Transform* grandchild = MakeTransform("grandchild", child);
    Transform* other = MakeTransform("other");

    core::hash_set<int32_t> ids(kMemTempAlloc);
    CollectPPtrs(root->GetGameObject(), ids);
    std::vector<int32_t> collected(ids.begin(), ids.end());
    std::sort(collected.begin(), collected.end());
    std::vector<int32_t> expected;
    for (Transform* transform : {root, child, grandchild})
    {
        expected.push_back(transform->GetInstanceID());
        expected.push_back(transform->GetGameObject().GetInstanceID());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collected, expected);
    EXPECT_EQ(ids.find(other->GetInstanceID()), ids.end());
}

TEST_F(TransformVisitorTest, LocalValuesStoredAsDoublesInTheOtherByteOrderAreRead)
{
    StoredTree stored;
    stored.Node(0, "Transform", "Base", -1);
    stored.Node(1, "Vector3f", "m_LocalPosition", 24);
    for (const char* axis : {"x", "y", "z"})
        stored.Node(2, "double", axis, 8);
    stored.Node(1, "Vector3f", "m_LocalScale", 12);
    for (const char* axis : {"x", "y", "z"})
        stored.Node(2, "float", axis, 4);
    GoldenBytes bytes(true);
    for (double value : {1.5, -2.0, 3.25})
        bytes.U64(std::bit_cast<uint64_t>(value));
    for (float value : {2.0f, 2.0f, 0.5f})
        bytes.U32(std::bit_cast<uint32_t>(value));

    SafeBinaryRead::InitializeStdConverters();
    Transform* transform = MakeTransform("loaded");
    const SafeReadResult result = SafeRead(
        stored, bytes.Bytes(), [&](SafeBinaryRead& transfer) { transform->VirtualRedirectTransfer(transfer); },
        kTransferSwapBytes | kTransferSkipHierarchy);
    EXPECT_FALSE(result.outOfBounds);
    const Vector3f position = transform->GetLocalPosition();
    const Vector3f scale = transform->GetLocalScale();
    EXPECT_EQ(std::vector<float>({position.x, position.y, position.z}), std::vector<float>({1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(std::vector<float>({scale.x, scale.y, scale.z}), std::vector<float>({2.0f, 2.0f, 0.5f}));
    // The rotation is not stored: it keeps its value.
    const Quaternionf rotation = transform->GetLocalRotation();
    EXPECT_EQ(rotation.w, 1.0f);
}
} // namespace
