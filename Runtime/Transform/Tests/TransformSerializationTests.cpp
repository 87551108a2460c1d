// The streamed form of transforms against bytes built by hand, the hierarchy rebuilt from loaded
// links, the sanitizing of loaded values and links, and the clearing of the storage.
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"

using namespace transformtest;

namespace
{
struct SerializedPose
{
    Quaternionf rotation;
    Vector3f position;
    Vector3f scale;
};

class TransformSerializationTest : public TransformComponentTest
{
protected:
    static StreamBytes& Reference(StreamBytes& bytes, const Object* object)
    {
        return bytes.Int32(uint32_t(object != nullptr ? object->GetInstanceID() : 0)).Int64(0);
    }

    static StreamBytes& Pose(StreamBytes& bytes, const SerializedPose& pose)
    {
        bytes.Float(pose.rotation.x).Float(pose.rotation.y).Float(pose.rotation.z).Float(pose.rotation.w);
        bytes.Float(pose.position.x).Float(pose.position.y).Float(pose.position.z);
        return bytes.Float(pose.scale.x).Float(pose.scale.y).Float(pose.scale.z);
    }

    // A transform's stream: its game object, pose, children and parent.
    static Bytes TransformStream(const GameObject* gameObject, const SerializedPose& pose,
                                 const std::vector<const Object*>& children, const Object* father)
    {
        StreamBytes bytes;
        Reference(bytes, gameObject);
        Pose(bytes, pose);
        bytes.Int32(uint32_t(children.size()));
        for (const Object* child : children)
            Reference(bytes, child);
        Reference(bytes, father);
        return bytes.Take();
    }

    // A transform that exists but was neither awakened nor given storage, on a named game object.
    Transform* MakeUnloadedTransform(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        Transform* transform = Make<Transform>();
        GameObject::AddComponentInternal(*gameObject, *transform);
        return transform;
    }

    static void Load(Transform& transform, const Bytes& bytes)
    {
        const ReadResult result = ReadObject(transform, bytes);
        EXPECT_FALSE(result.outOfBounds);
        EXPECT_EQ(result.end, bytes.size());
        transform.CheckConsistency();
    }

    static SerializedPose Identity() { return {Quaternionf::identity, Vector3f::zero, Vector3f::one}; }
};

// The stream with every reference to one object turned into one to another, at 4-byte steps.
Bytes SerializationTestRemap(Bytes bytes, const std::map<int32_t, int32_t>& ids)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        int32_t value;
        std::memcpy(&value, &bytes[at], 4);
        const auto found = ids.find(value);
        if (found != ids.end())
            std::memcpy(&bytes[at], &found->second, 4);
    }
    return bytes;
}
} // namespace

TEST_F(TransformSerializationTest, WritesTheSlotValuesThenTheLinks)
{
    Transform* root = MakeTransform("A");
    Transform* child = MakeTransform("B", root);
    child->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalScale(Vector3f(2, 2, 2));
    const SerializedPose pose{Quaternionf::identity, Vector3f(1, 2, 3), Vector3f(2, 2, 2)};

    EXPECT_EQ(WriteObject(*child), TransformStream(child->GetGameObjectPtr(), pose, {}, root));
    EXPECT_EQ(WriteObject(*root), TransformStream(root->GetGameObjectPtr(), Identity(), {child}, nullptr));
    // Without the links: the values alone (the component's link is left out as well).
    StreamBytes valuesOnly;
    EXPECT_EQ(WriteObject(*child, kTransferSkipHierarchy), Pose(valuesOnly, pose).Take());
}

TEST_F(TransformSerializationTest, LoadingBuildsTheStorageInDepthFirstOrder)
{
    Transform* a = MakeUnloadedTransform("A");
    Transform* b = MakeUnloadedTransform("B");
    Transform* c = MakeUnloadedTransform("C");
    const SerializedPose moved{Quaternionf::identity, Vector3f(4, 5, 6), Vector3f::one};
    Load(*a, TransformStream(a->GetGameObjectPtr(), Identity(), {b, c}, nullptr));
    Load(*b, TransformStream(b->GetGameObjectPtr(), moved, {}, a));
    Load(*c, TransformStream(c->GetGameObjectPtr(), Identity(), {}, a));
    for (Transform* transform : {a, b, c})
        transform->AwakeFromLoad(kDidLoadFromDisk);

    const TransformHierarchy& hierarchy = *a->GetTransformAccess().hierarchy;
    EXPECT_EQ(TransformNames(TransformsInChainOrder(hierarchy)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(hierarchy.capacity, 3u);
    EXPECT_EQ(std::vector<uint32_t>(hierarchy.deepChildCount, hierarchy.deepChildCount + 3),
              (std::vector<uint32_t>{3, 1, 1}));
    EXPECT_EQ(b->GetTransformAccess().index, 1u);
    for (Transform* transform : {a, b, c})
        EXPECT_TRUE(transform->GetHasChangedDeprecated());
    ExpectVectorNear(Vector3f(4, 5, 6), b->GetPosition());
}

TEST_F(TransformSerializationTest, ASavedHierarchyLoadsWithItsPosesLinksAndSiblingOrder)
{
    Transform* root = MakeTransform("Root");
    Transform* first = MakeTransform("First", root);
    Transform* second = MakeTransform("Second", root);
    Transform* grandchild = MakeTransform("Grandchild", second);
    second->SetSiblingIndexInternal(0, false);
    first->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    second->SetLocalPosition(Vector3f(-1, 0, 2));
    grandchild->SetLocalScale(Vector3f(1, 3, 1));

    const std::vector<Transform*> saved{root, first, second, grandchild};
    std::vector<Transform*> loaded;
    std::map<int32_t, int32_t> ids;
    for (Transform* transform : saved)
    {
        loaded.push_back(MakeUnloadedTransform(transform->GetName()));
        ids[transform->GetInstanceID()] = loaded.back()->GetInstanceID();
        ids[transform->GetGameObjectPtr()->GetInstanceID()] = loaded.back()->GetGameObjectPtr()->GetInstanceID();
    }
    for (size_t i = 0; i < saved.size(); ++i)
        Load(*loaded[i], SerializationTestRemap(WriteObject(*saved[i]), ids));
    for (size_t i = saved.size(); i-- > 0;)
        loaded[i]->AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_EQ(ChildNames(*loaded[0]), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(TransformNames(TransformsInChainOrder(*loaded[0]->GetTransformAccess().hierarchy)),
              (std::vector<std::string>{"Root", "Second", "Grandchild", "First"}));
    for (size_t i = 0; i < saved.size(); ++i)
    {
        SCOPED_TRACE(saved[i]->GetName());
        EXPECT_EQ(loaded[i]->GetParent() != nullptr ? loaded[i]->GetParent()->GetName() : "(none)",
                  std::string(saved[i]->GetParent() != nullptr ? saved[i]->GetParent()->GetName() : "(none)"));
        ExpectVectorNear(saved[i]->GetLocalPosition(), loaded[i]->GetLocalPosition());
        ExpectSameRotation(saved[i]->GetLocalRotation(), loaded[i]->GetLocalRotation());
        ExpectVectorNear(saved[i]->GetLocalScale(), loaded[i]->GetLocalScale());
    }
}

TEST_F(TransformSerializationTest, LoadedValuesAreSanitized)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        SerializedPose stored;
        SerializedPose expected;
    } cases[] = {
        {{Quaternionf(0, 0, 0, 0), Vector3f::zero, Vector3f::one}, Identity()},
        {{Quaternionf(0, 0, 0, 2), Vector3f::zero, Vector3f::one}, Identity()},
        {{Quaternionf(0, 0, 0, 1.000005f), Vector3f::zero, Vector3f::one},
         {Quaternionf(0, 0, 0, 1.000005f), Vector3f::zero, Vector3f::one}},
        {{Quaternionf(inf, 0, 0, 1), Vector3f(1, nan, 3), Vector3f(2, 2, -inf)},
         {Quaternionf::identity, Vector3f(1, 0, 3), Vector3f(2, 2, 0)}},
        {{Quaternionf(0, 3, 0, 4), Vector3f::zero, Vector3f::one},
         {Quaternionf(0, 0.6f, 0, 0.8f), Vector3f::zero, Vector3f::one}},
    };
    for (const auto& c : cases)
    {
        Transform* transform = MakeUnloadedTransform("T");
        StreamBytes bytes;
        Reference(bytes, transform->GetGameObjectPtr());
        Pose(bytes, c.stored);
        bytes.Int32(0);
        Reference(bytes, nullptr);
        Load(*transform, bytes.Take());
        const Quaternionf rotation = transform->GetLocalRotation();
        EXPECT_EQ(std::vector<float>({rotation.x, rotation.y, rotation.z, rotation.w}),
                  std::vector<float>({c.expected.rotation.x, c.expected.rotation.y, c.expected.rotation.z,
                                      c.expected.rotation.w}));
        EXPECT_EQ(transform->GetLocalPosition(), c.expected.position);
        EXPECT_EQ(transform->GetLocalScale(), c.expected.scale);
    }
}

TEST_F(TransformSerializationTest, InconsistentLoadedLinksAreRefusedWithAnError)
{
    // Transforms 0 to 2: each row lists every transform's children and parent by index (-1: none).
    const struct
    {
        const char* fault;
        std::vector<std::vector<int>> children;
        std::vector<int> fathers;
        const char* error;
        std::vector<std::string> rootChildren;
    } cases[] = {
        {"cycle", {{1}, {2}, {0}}, {2, 0, 1},
         "The parents of Transform 'T0' form a cycle; its link to the parent 'T2' is cut.", {"T1"}},
        {"own parent", {{1}, {}, {}}, {0, 0, -1},
         "The parents of Transform 'T0' form a cycle; its link to the parent 'T0' is cut.", {"T1"}},
        {"child listed twice", {{1, 2, 1}, {}, {}}, {-1, 0, 0},
         "Transform 'T0' lists the child 'T1' more than once; the repeated entry is dropped.", {"T1", "T2"}},
        {"child of another parent", {{1, 2}, {2}, {}}, {-1, 0, 1},
         "Transform 'T0' lists the child 'T2', whose parent is another transform; the entry is dropped.", {"T1"}},
        {"parent not listing", {{1}, {}, {}}, {-1, 0, 0},
         "Transform 'T2' names 'T0' as its parent, which does not list it; it becomes a root.", {"T1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fault);
        std::vector<Transform*> transforms;
        for (int i = 0; i < 3; ++i)
            transforms.push_back(MakeUnloadedTransform(("T" + std::to_string(i)).c_str()));
        for (int i = 0; i < 3; ++i)
        {
            std::vector<const Object*> children;
            for (int child : c.children[i])
                children.push_back(transforms[child]);
            const Object* father = c.fathers[i] == -1 ? nullptr : transforms[c.fathers[i]];
            Load(*transforms[i], TransformStream(transforms[i]->GetGameObjectPtr(), Identity(), children, father));
        }
        m_Log.Expect(LogType_Error, c.error);
        for (Transform* transform : transforms)
            transform->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(m_Log.Texts(LogType_Error), std::vector<std::string>{std::string(c.error) + "\n"});
        m_Log.Clear();

        EXPECT_EQ(ChildNames(*transforms[0]), c.rootChildren);
        for (Transform* transform : transforms)
        {
            // Every transform sits in a storage that agrees with its links.
            const TransformAccess access = transform->GetTransformAccess();
            ASSERT_NE(access.hierarchy, nullptr);
            EXPECT_EQ(transform->GetRoot()->CountNodesDeep(), access.hierarchy->deepChildCount[0]);
            EXPECT_EQ(transform->CountNodesDeep(), access.hierarchy->deepChildCount[access.index]);
        }
    }
}

TEST_F(TransformSerializationTest, ClearingWritesEverySlotBackAndFreesTheWholeStorage)
{
    RecordHierarchyNotices();
    Transform* root = MakeTransform("A");
    Transform* child = MakeTransform("B", root);
    Transform* grandchild = MakeTransform("C", child);
    root->SetLocalPosition(Vector3f(1, 0, 0));
    grandchild->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    child->SetLocalScale(Vector3f(3, 3, 3));

    (void)TakeNotices(TransformHierarchyChangeDispatch::kHierarchyInterestHierarchyClear);
    grandchild->ClearTransformHierarchyAndApplyToSerializedData();
    for (Transform* transform : {root, child, grandchild})
        EXPECT_FALSE(transform->HasHierarchy());
    EXPECT_EQ(TakeNotices(TransformHierarchyChangeDispatch::kHierarchyInterestHierarchyClear),
              (std::vector<std::vector<std::string>>{{"A", "B", "C"}}));
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(child->GetLocalScale(), Vector3f(3, 3, 3));
    ExpectSameRotation(Quaternionf(0, 0.6f, 0, 0.8f), grandchild->GetLocalRotation());

    child->RebuildTransformHierarchy();
    ExpectVectorNear(Vector3f(1, 0, 0), grandchild->GetPosition());
    EXPECT_EQ(root->GetHierarchyCount(), 3u);
}
