// The owning pointer frees under the label it stores, through the object's whole allocation.
#include <gtest/gtest.h>

#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Core/UniquePtr.h"

namespace
{
struct Counted
{
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() { ++*destroyed; }
    int* destroyed;
};

struct Padding
{
    virtual ~Padding() = default;
    char bytes[24] = {};
};
struct Interface
{
    virtual ~Interface() = default;
    virtual int Value() const = 0;
};
// Interface sits behind another base, so its address is not the allocation's.
struct Implementation final : Padding, Interface
{
    explicit Implementation(int* destroyed) : destroyed(destroyed) {}
    ~Implementation() override { ++*destroyed; }
    int Value() const override { return 7; }
    int* destroyed;
};

class UniquePtrTest : public LabelCountingTest
{
};

TEST_F(UniquePtrTest, ResetDestroysAndFreesUnderTheStoredLabel)
{
    int destroyed = 0;
    const size_t before = Count(kMemFile);
    core::unique_ptr<Counted> owner(OXLEN_NEW(Counted, kMemFile)(&destroyed), kMemFile);
    EXPECT_EQ(Count(kMemFile), before + 1);
    EXPECT_EQ(owner.get_memory_label().identifier, kMemFileId);

    owner.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Count(kMemFile), before);
    EXPECT_FALSE(owner);
    owner.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(UniquePtrTest, DestructorAndMoveAssignmentReleaseOnce)
{
    int destroyedA = 0;
    int destroyedB = 0;
    const size_t before = Count(kMemFile);
    {
        core::unique_ptr<Counted> a(OXLEN_NEW(Counted, kMemFile)(&destroyedA), kMemFile);
        core::unique_ptr<Counted> b(OXLEN_NEW(Counted, kMemFile)(&destroyedB), kMemFile);
        a = std::move(b);
        EXPECT_EQ(destroyedA, 1);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->destroyed, &destroyedB);
        EXPECT_EQ(Count(kMemFile), before + 1);
    }
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(destroyedB, 1);
    EXPECT_EQ(Count(kMemFile), before);
}

TEST_F(UniquePtrTest, MoveCarriesTheLabel)
{
    int destroyed = 0;
    const size_t before = Count(kMemManager);
    core::unique_ptr<Counted> source(OXLEN_NEW(Counted, kMemManager)(&destroyed), kMemManager);
    core::unique_ptr<Counted> target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(target.get_memory_label().identifier, kMemManagerId);
    target.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Count(kMemManager), before);
}

TEST_F(UniquePtrTest, PolymorphicObjectIsFreedThroughItsWholeAllocation)
{
    int destroyed = 0;
    const size_t before = Count(kMemFile);
    Implementation* object = OXLEN_NEW(Implementation, kMemFile)(&destroyed);
    core::unique_ptr<Interface> owner(core::unique_ptr<Implementation>(object, kMemFile));
    ASSERT_NE(static_cast<void*>(owner.get()), static_cast<void*>(object));
    EXPECT_EQ(owner->Value(), 7);
    owner.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Count(kMemFile), before);
}

TEST_F(UniquePtrTest, ReleaseGivesUpOwnership)
{
    int destroyed = 0;
    core::unique_ptr<Counted> owner(OXLEN_NEW(Counted, kMemFile)(&destroyed), kMemFile);
    Counted* object = owner.release();
    owner.reset();
    EXPECT_EQ(destroyed, 0);
    OXLEN_DELETE(object, kMemFile);
    EXPECT_EQ(destroyed, 1);
}

static_assert(!std::is_copy_constructible_v<core::unique_ptr<int>>);
// Conversion to a base is offered only where the base destroys the whole object.
static_assert(std::is_constructible_v<core::unique_ptr<Interface>, core::unique_ptr<Implementation>&&>);
static_assert(!std::is_constructible_v<core::unique_ptr<Counted>, core::unique_ptr<Implementation>&&>);
} // namespace
