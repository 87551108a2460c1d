#pragma once
// Shared by the transform tests: a fixture with the start-up records (both dispatchers, the type
// registry), a small class tree for permanent interests and a running job system; hierarchies
// built through the slot operations the way parenting builds them; and the change marks writers
// set. A second fixture starts the engine's classes for the Transform component, with transforms
// on game objects, a component that records the transform messages and a second transform class.
//
//   Object
//   +- TransformTestComponent (abstract)  91001
//   |  +- TransformTestCollider           91002
//   |     +- TransformTestBoxCollider     91003
//   +- TransformTestLight                 91004
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class TransformTestComponent : public Object
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(TransformTestComponent, Object)
public:
    TransformTestComponent(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

class TransformTestCollider : public TransformTestComponent
{
    OXLEN_DECLARE_OBJECT(TransformTestCollider, TransformTestComponent)
public:
    TransformTestCollider(MemLabelId label, ObjectCreationMode mode) : TransformTestComponent(label, mode) {}
};

class TransformTestBoxCollider : public TransformTestCollider
{
    OXLEN_DECLARE_OBJECT(TransformTestBoxCollider, TransformTestCollider)
public:
    TransformTestBoxCollider(MemLabelId label, ObjectCreationMode mode) : TransformTestCollider(label, mode) {}
};

class TransformTestLight : public Object
{
    OXLEN_DECLARE_OBJECT(TransformTestLight, Object)
public:
    TransformTestLight(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

namespace transformtest
{
inline TransformChangeDispatch& ChangeDispatch()
{
    return *TransformChangeDispatch::gTransformChangeDispatch;
}

inline TransformHierarchyChangeDispatch& HierarchyDispatch()
{
    return *gTransformHierarchyChangeDispatch;
}

// A hierarchy with its transforms' slots in creation order.
struct TestHierarchy
{
    TransformHierarchy* hierarchy;
    std::vector<uint32_t> slots;

    TransformAccess Access(size_t transform) const { return TransformAccess{hierarchy, slots[transform]}; }
};

// The last slot of the slot's subtree in the chain in use.
uint32_t LastSlotOfSubtree(const TransformHierarchy& hierarchy, uint32_t slot);
// Takes one free slot for a new transform with identity values and no interests, appended as the
// last child of `parent` (-1 for the root, which must be the hierarchy's first transform).
uint32_t AppendTransform(TransformHierarchy& hierarchy, int32_t parent);
// Moves the subtree of `slot` within its hierarchy to the end of `newParent`'s children.
void MoveSubtree(TransformHierarchy& hierarchy, uint32_t slot, uint32_t newParent);
// The slots of the chain in use from slot 0, and of the free chain, in chain order.
std::vector<int32_t> ChainInUse(const TransformHierarchy& hierarchy);
std::vector<int32_t> FreeChain(const TransformHierarchy& hierarchy);

// What a writer of transform values does: the systems' bits that the slot is interested in become
// changed, also in the hierarchy's combined mask.
void MarkChanged(TransformAccess access, uint64_t systems);
// The same for the slot and its whole subtree.
void MarkSubtreeChanged(TransformAccess access, uint64_t systems);

// A job that only records that it ran, reported to the change dispatch as writing the hierarchy.
struct RecordedTransformJob
{
    std::atomic<bool> ran{false};
    JobFence fence;

    void Schedule(TransformHierarchy& hierarchy);
};

// Occupies every job worker until Release (or destruction), so that jobs only run when the main
// thread waits for them.
class WorkerBlocker
{
public:
    explicit WorkerBlocker(int workers);
    ~WorkerBlocker();
    void Release();

private:
    static void Block(void* self, unsigned index);

    std::atomic<int> m_Started{0};
    std::atomic<bool> m_Released{false};
    JobFence m_Fence;
};

// Start-up records run, the class tree registered, a job system with the fixture's worker count;
// hierarchies made through Make are destroyed before the records clean up. Unexpected errors fail
// the test.
class TransformTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual int WorkerCount() const { return 3; }

    // parents[i]: the transform that transform i is appended under (-1 for the root, first).
    TestHierarchy Make(const std::vector<int32_t>& parents, uint32_t capacity = 0);
    // A root with `children` direct children.
    TestHierarchy MakeFlat(uint32_t children, uint32_t capacity = 0);
    TransformHierarchy* Adopt(TransformHierarchy* hierarchy);
    void Destroy(TransformHierarchy* hierarchy);

    LogCapture m_Log;

private:
    std::vector<TransformHierarchy*> m_Hierarchies;
};

// The fixture with one job worker, for tests that block it.
class TransformSingleWorkerTest : public TransformTest
{
protected:
    int WorkerCount() const override { return 1; }
};

// Within `tolerance` per component; a rotation also as its negation, which is the same rotation.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f);
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-5f);
// The slots of the hierarchy's chain in use, as the transforms bound to them.
std::vector<Transform*> TransformsInChainOrder(const TransformHierarchy& hierarchy);
// The names of the transforms ("(none)" for null), and of a transform's children in order.
std::vector<std::string> TransformNames(const std::vector<Transform*>& transforms);
std::vector<std::string> ChildNames(Transform& transform);

// The engine's classes started as the player does (CoreClassesTest) with a running job system and
// unexpected errors failing the test.
class TransformComponentTest : public CoreClassesTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterTestClasses() override;

    // A transform at identity on a new active game object, awakened as creation from code does;
    // made the last child of `parent` (keeping its local values) when one is given.
    template <typename T = Transform>
    T* MakeTransform(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = *MakeGameObject(name, true);
        T* transform = Make<T>();
        AttachTransform(gameObject, *transform, parent);
        return transform;
    }
    // A change system permanently interested in every transform, for the kinds of change given.
    TransformChangeSystemHandle RegisterTransformSystem(TransformChangeDispatch::InterestType interest);
    // One hierarchy-change system per kind of notice, permanently interested in every transform
    // made afterwards; their notices land in m_Notices.
    void RecordHierarchyNotices();
    // The notices of one kind since the last call, each as the names of the transforms it listed.
    std::vector<std::vector<std::string>> TakeNotices(TransformHierarchyChangeDispatch::InterestType kind);
    static uint64_t Bit(TransformChangeSystemHandle handle) { return uint64_t(1) << handle; }
    static uint64_t Changed(const Transform& transform);

    LogCapture m_Log;

private:
    void AttachTransform(GameObject& gameObject, Transform& transform, Transform* parent);
};
} // namespace transformtest

// Records in g_ComponentEvents the transform messages its game object receives, as
// "<label> OnTransformParentChanged"; `onMessage` runs after each.
class TransformMessageListener : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TransformMessageListener, TestComponent)
public:
    TransformMessageListener(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}

    static void InitializeClass();
};

// A component class with no instances of its own, and one derived from it.
class TransformTestAbstractComponent : public Oxlen::Component
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(TransformTestAbstractComponent, Oxlen::Component)
public:
    TransformTestAbstractComponent(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}
};

class TransformTestRenderer : public TransformTestAbstractComponent
{
    OXLEN_DECLARE_OBJECT(TransformTestRenderer, TransformTestAbstractComponent)
public:
    TransformTestRenderer(MemLabelId label, ObjectCreationMode mode) : TransformTestAbstractComponent(label, mode) {}
};

// A second transform class, to replace a game object's transform with.
class TransformTestReplacement : public Transform
{
    OXLEN_DECLARE_OBJECT(TransformTestReplacement, Transform)
public:
    TransformTestReplacement(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode) {}

    void ResetReplacement() override { ++resetReplacements; }

    int resetReplacements = 0;
};
