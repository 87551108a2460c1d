#include <gtest/gtest.h>

#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

using namespace transformtest;

namespace
{
// Only the start-up records: the dispatchers need no job system or classes, and the records can
// be cleaned up and run again without threads that use them.
class TransformDispatchLifetimeTest : public testing::Test
{
protected:
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
    void TearDown() override { RegisterRuntimeInitializeAndCleanup::ExecuteCleanup(); }
};

// Whether the dispatchers existed when records ordered around theirs (-2) initialised.
struct Seen
{
    bool changeDispatch = false;
    bool hierarchyDispatch = false;
};
Seen s_SeenBefore, s_SeenAfter;

void Look(void* seen)
{
    static_cast<Seen*>(seen)->changeDispatch = TransformChangeDispatch::gTransformChangeDispatch != nullptr;
    static_cast<Seen*>(seen)->hierarchyDispatch = gTransformHierarchyChangeDispatch != nullptr;
}

RegisterRuntimeInitializeAndCleanup s_LookBefore(&Look, nullptr, -3, &s_SeenBefore);
RegisterRuntimeInitializeAndCleanup s_LookAfter(&Look, nullptr, -1, &s_SeenAfter);
} // namespace

TEST_F(TransformDispatchLifetimeTest, StartUpCreatesBothDispatchersAtOrderMinusTwo)
{
    EXPECT_FALSE(s_SeenBefore.changeDispatch);
    EXPECT_FALSE(s_SeenBefore.hierarchyDispatch);
    EXPECT_TRUE(s_SeenAfter.changeDispatch);
    EXPECT_TRUE(s_SeenAfter.hierarchyDispatch);

    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(TransformChangeDispatch::gTransformChangeDispatch, nullptr);
    EXPECT_EQ(gTransformHierarchyChangeDispatch, nullptr);
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_NE(TransformChangeDispatch::gTransformChangeDispatch, nullptr);
}

TEST_F(TransformDispatchLifetimeTest, NewDispatcherHasOnlyTheAccessArraySystemsAndAnEmptyQueue)
{
    EXPECT_EQ(ChangeDispatch().GetChangeMaskForInterest(TransformChangeDispatch::InterestType(2047)), 0u);
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(~uint64_t(0)));
    EXPECT_EQ(ChangeDispatch().GetHasChangedSystemMask(), 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TransformInternal::g_ChangeMaskCache[i].load(), 0u);
    // The access arrays register theirs at start-up, after the dispatchers exist.
    const char* const arraySystems[] = {"kTransformAccessArrayChangeHandle", "kTransformAccessArrayDestroyHandle",
                                        "kTransformAccessArrayClearHandle"};
    for (int i = 0; i < TransformHierarchyChangeDispatch::kMaxSystems; ++i)
        EXPECT_EQ(HierarchyDispatch().GetSystemName(i), i < 3 ? arraySystems[i] : "");
}
