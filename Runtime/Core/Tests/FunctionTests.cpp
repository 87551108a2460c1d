// Function wrappers: every kind of callable, labels of the held block, moves and re-homing.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Core/Function.h"
#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Utilities/AutoLabelConstructor.h"

namespace
{
int Twice(int x)
{
    return 2 * x;
}

// Counts the releases of the one instance that owns the count (moved-from copies own nothing).
struct Releaser
{
    explicit Releaser(int* released) : released(released) {}
    Releaser(Releaser&& other) noexcept : released(other.released) { other.released = nullptr; }
    ~Releaser()
    {
        if (released != nullptr)
            ++*released;
    }
    int operator()() const { return 1; }
    int* released;
};

class FunctionTest : public LabelCountingTest
{
};

TEST_F(FunctionTest, EveryKindOfCallableReturnsItsResult)
{
    const int offset = 5;
    core::unique_ptr<int> owned(OXLEN_NEW(int, kMemFile)(30), kMemFile);

    core::function<int(int)> fromPointer(&Twice);
    core::function<int(int)> fromLambda([](int x) { return x + 1; });
    core::function<int(int)> withCapture([offset](int x) { return x + offset; });
    core::function<int(int)> withUniquePointer([p = std::move(owned)](int x) { return x + *p; });

    EXPECT_EQ(fromPointer(4), 8);
    EXPECT_EQ(fromLambda(4), 5);
    EXPECT_EQ(withCapture(4), 9);
    EXPECT_EQ(withUniquePointer(4), 34);
    EXPECT_FALSE(core::function<int(int)>());
    EXPECT_TRUE(fromPointer);
}

TEST_F(FunctionTest, SmallAndLargeCallablesLiveInOneBlockUnderTheLabel)
{
    const size_t before = Count(kMemFile);
    std::array<uint8_t, 4096> table;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 7);
    {
        core::function<int()> small([] { return 3; }, kMemFile);
        core::function<int(size_t)> large([table](size_t i) { return int(table[i]); }, kMemFile);
        EXPECT_EQ(Count(kMemFile), before + 2);
        EXPECT_EQ(small(), 3);
        EXPECT_EQ(large(4095), uint8_t(4095 * 7));
        EXPECT_EQ(GetMemoryManagerPtr()->GetAllocatedMemory(kMemFile) >= sizeof(table), true);
    }
    EXPECT_EQ(Count(kMemFile), before);
}

TEST_F(FunctionTest, OverAlignedCaptureIsAlignedInItsBlock)
{
    struct alignas(64) Aligned
    {
        float values[16];
    };
    const Aligned aligned{{1.5f}};
    core::function<uintptr_t()> f([aligned] { return reinterpret_cast<uintptr_t>(&aligned); }, kMemFile);
    EXPECT_EQ(f() % 64, 0u);
}

TEST_F(FunctionTest, LabelIsTheGivenOneOrTemporary)
{
    EXPECT_EQ(core::function<void()>().get_memory_label().identifier, kMemTempAllocId);
    EXPECT_EQ(core::function<void()>([] {}).get_memory_label().identifier, kMemTempAllocId);
    EXPECT_EQ(core::function<void()>([] {}, kMemFile).get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(core::function<void()>(kMemFile).get_memory_label().identifier, kMemFileId);
}

TEST_F(FunctionTest, MutableFunctorKeepsItsState)
{
    core::mutable_function<int()> counter([calls = 0]() mutable { return ++calls; });
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(counter(), 3);
}

TEST_F(FunctionTest, MoveTakesTheCallableAndItsLabelWithoutAllocating)
{
    const size_t before = Count(kMemFile);
    core::function<int()> source([] { return 11; }, kMemFile);
    core::function<int()> moved(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(moved(), 11);
    EXPECT_EQ(moved.get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(Count(kMemFile), before + 1);

    // Move assignment keeps the destination's label for later assignments.
    core::function<int()> target(kMemManager);
    target = std::move(moved);
    EXPECT_EQ(target(), 11);
    EXPECT_EQ(target.get_memory_label().identifier, kMemManagerId);
    EXPECT_EQ(Count(kMemFile), before + 1);

    const size_t managerBefore = Count(kMemManager);
    target = [] { return 12; };
    EXPECT_EQ(target(), 12);
    EXPECT_EQ(Count(kMemFile), before);
    EXPECT_EQ(Count(kMemManager), managerBefore + 1);
}

TEST_F(FunctionTest, AssignmentReleasesThePreviousCallableOnce)
{
    int releasedA = 0;
    int releasedB = 0;
    {
        core::function<int()> a(Releaser(&releasedA), kMemFile);
        core::function<int()> b(Releaser(&releasedB), kMemFile);
        EXPECT_EQ(releasedA, 0);
        a = std::move(b);
        EXPECT_EQ(releasedA, 1);
        EXPECT_EQ(releasedB, 0);
        EXPECT_EQ(a(), 1);
    }
    EXPECT_EQ(releasedA, 1);
    EXPECT_EQ(releasedB, 1);
}

TEST_F(FunctionTest, RehomingWrapsUnderTheNewLabelAndLeavesTheCallableInPlace)
{
    const size_t fileBefore = Count(kMemFile);
    const size_t managerBefore = Count(kMemManager);
    core::function<int(int)> inner([](int x) { return x * 3; }, kMemFile);
    core::function<int(int)> outer(std::move(inner), kMemManager);
    EXPECT_FALSE(inner);
    EXPECT_EQ(outer(5), 15);
    EXPECT_EQ(outer.get_memory_label().identifier, kMemManagerId);
    EXPECT_EQ(Count(kMemFile), fileBefore + 1);
    EXPECT_EQ(Count(kMemManager), managerBefore + 1);

    // Re-homing nothing stays nothing: an empty function must not test as callable.
    core::function<int(int)> empty;
    core::function<int(int)> rehomedEmpty(std::move(empty), kMemManager);
    EXPECT_FALSE(rehomedEmpty);
    EXPECT_EQ(Count(kMemManager), managerBefore + 1);
}

// Functions are moved, never copied; containers build them under their label by re-homing.
static_assert(!std::is_copy_constructible_v<core::function<void()>>);
static_assert(!std::is_copy_assignable_v<core::mutable_function<void()>>);
static_assert(kConstructsWithLabel<core::function<void()>>);
static_assert(kConstructsWithLabel<core::function<void()>, core::function<void()>&&>);
// A const call cannot reach a functor that changes itself.
static_assert(!std::is_constructible_v<core::function<int()>, decltype([n = 0]() mutable { return ++n; })>);
} // namespace
