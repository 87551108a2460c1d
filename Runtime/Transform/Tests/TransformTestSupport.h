#pragma once
// Shared by the transform tests: a fixture with the start-up records (both dispatchers, the type
// registry), a small class tree for permanent interests and a running job system; hierarchies
// built through the slot operations the way parenting builds them; and the change marks writers
// set.
//
//   Object
//   +- TransformTestComponent (abstract)  91001
//   |  +- TransformTestCollider           91002
//   |     +- TransformTestBoxCollider     91003
//   +- TransformTestLight                 91004
#include <atomic>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Testing/LogCapture.h"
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
} // namespace transformtest
