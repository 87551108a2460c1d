#include <vector>

#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ManagedReference/WeakRefInstanceTracker.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ManagedReferencesRegistryTest : public NatrunTest
{
protected:
    static ScriptingObjectPtr NewInstance() { return scripting_object_new(CorlibClass("System", "Object")); }
    // A registry with sequential ids from 1000, tracking liveness as a host's does.
    static void MakeSequential(ManagedReferencesRegistry& registry)
    {
        registry.GetGenerator().Reset(RefIdGenerator::kRefIdSequential, ManagedReferencesRegistry::kFirstSequentialRefId);
    }
    static std::vector<int64_t> AllIds(const ManagedReferencesRegistry& registry)
    {
        const dynamic_array<int64_t> ids = registry.GetAllInstanceIDs();
        return std::vector<int64_t>(ids.begin(), ids.end());
    }
};

TEST_F(ManagedReferencesRegistryTest, GeneratedIdsSkipExplicitOnesAndTheNullReferenceTakesNoId)
{
    ManagedReferencesRegistry registry(false);
    MakeSequential(registry);
    EXPECT_EQ(registry.GenerateRefId(true), ManagedReferencesRegistry::kNullRefId);
    EXPECT_TRUE(registry.GetAllInstanceIDs().empty());
    ScriptingObjectPtr a = NewInstance(), b = NewInstance(), c = NewInstance();
    EXPECT_TRUE(registry.TrackInstance(1001, a, kTrackKeepAndLogOnConflict));
    EXPECT_EQ(registry.TrackInstanceWithNewId(b), 1000);
    EXPECT_EQ(registry.TrackInstanceWithNewId(c), 1002);
    EXPECT_EQ(AllIds(registry), (std::vector<int64_t>{1000, 1001, 1002}));
}

TEST_F(ManagedReferencesRegistryTest, ATimeBasedRegistryHandsOutLargeFreshIds)
{
    ManagedReferencesRegistry registry(true);
    ScriptingObjectPtr a = NewInstance(), b = NewInstance();
    const int64_t first = registry.TrackInstanceWithNewId(a);
    const int64_t second = registry.TrackInstanceWithNewId(b);
    EXPECT_GT(first, int64_t(ManagedReferencesRegistry::kFirstSequentialRefId));
    EXPECT_GT(second, first);
}

TEST_F(ManagedReferencesRegistryTest, AConflictFollowsTheBehaviour)
{
    struct Case
    {
        TrackInstanceConflictBehavior behavior;
        bool result;
        bool replaced;
        bool logged;
    };
    const Case cases[] = {
        {kTrackReplaceOnConflict, true, true, false},
        {kTrackKeepOnConflict, false, false, false},
        {kTrackKeepAndLogOnConflict, false, false, true},
        {kTrackFreshId, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.behavior);
        ManagedReferencesRegistry registry(false);
        ScriptingObjectPtr first = NewInstance(), second = NewInstance();
        ASSERT_TRUE(registry.TrackInstance(5, first, kTrackKeepAndLogOnConflict));
        ASSERT_EQ(registry.LookupIDByInstance(first), 5);
        LogCapture log;
        if (c.logged)
            log.Expect(LogType_Error, "SerializeReference error - RefId 5 is already assigned to a different object");
        EXPECT_EQ(registry.TrackInstance(5, second, c.behavior), c.result);
        EXPECT_EQ(log.Count(LogType_Error), c.logged ? 1u : 0u);
        EXPECT_EQ(registry.LookupInstanceByIDForReuse(5), c.replaced ? second : first);
        // The lookup cache follows the entry that was written.
        EXPECT_EQ(registry.LookupIDByInstance(second), c.replaced ? 5 : ManagedReferencesRegistry::kNoRefId);
        // The instance the entry holds again is no conflict.
        log.Clear();
        EXPECT_TRUE(registry.TrackInstance(5, c.replaced ? second : first, kTrackKeepAndLogOnConflict));
        EXPECT_EQ(log.Count(LogType_Error), 0u);
    }
}

TEST_F(ManagedReferencesRegistryTest, LookupsByInstanceKnowTheNullReferenceOnlyOnceRegistered)
{
    ManagedReferencesRegistry registry(false);
    EXPECT_EQ(registry.LookupIDByInstance(ScriptingObjectPtr()), ManagedReferencesRegistry::kNoRefId);
    ScriptingObjectPtr a = NewInstance();
    registry.TrackInstance(3, a, kTrackKeepAndLogOnConflict);
    EXPECT_EQ(registry.LookupIDByInstance(ScriptingObjectPtr()), ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(registry.LookupIDByInstance(NewInstance()), ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(registry.TrackInstanceWithNewId(ScriptingObjectPtr()), ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(registry.LookupIDByInstance(ScriptingObjectPtr()), ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(registry.LookupInstanceByIDForReuse(ManagedReferencesRegistry::kNullRefId), nullptr);
    EXPECT_EQ(AllIds(registry), (std::vector<int64_t>{-2, 3}));
}

TEST_F(ManagedReferencesRegistryTest, TheLookupCacheFollowsAdditionsAndIsRebuiltAfterAForgottenId)
{
    ManagedReferencesRegistry registry(false);
    ScriptingObjectPtr a = NewInstance(), b = NewInstance();
    registry.TrackInstance(9, a, kTrackKeepAndLogOnConflict);
    registry.TrackInstance(5, a, kTrackKeepAndLogOnConflict);
    // Built in id order: the later entry of the same instance wins.
    EXPECT_EQ(registry.LookupIDByInstance(a), 9);
    registry.TrackInstance(12, b, kTrackKeepAndLogOnConflict);
    EXPECT_EQ(registry.LookupIDByInstance(b), 12);
    EXPECT_TRUE(registry.HandleUnreferencedInstance(9));
    EXPECT_EQ(registry.LookupIDByInstance(a), 5);
    EXPECT_EQ(registry.LookupInstanceByIDForReuse(9), nullptr);
    registry.Clear();
    EXPECT_EQ(registry.LookupIDByInstance(a), ManagedReferencesRegistry::kNoRefId);
    EXPECT_TRUE(registry.GetAllInstanceIDs().empty());
}

TEST_F(ManagedReferencesRegistryTest, ForgettingAnUnknownIdChangesNothing)
{
    ManagedReferencesRegistry registry(false);
    ScriptingObjectPtr a = NewInstance();
    registry.TrackInstance(4, a, kTrackKeepAndLogOnConflict);
    EXPECT_TRUE(registry.HandleUnreferencedInstance(77));
    EXPECT_EQ(registry.LookupInstanceByIDForReuse(4), a);
    EXPECT_EQ(AllIds(registry), (std::vector<int64_t>{4}));
}

constexpr int kTrackedInstances = 1000;

__attribute__((noinline)) void TrackNewInstances(ManagedReferencesRegistry& registry, NatrunClass* klass,
                                                 std::vector<ScriptingGCHandle>& watchers)
{
    for (int i = 0; i < kTrackedInstances; ++i)
    {
        ScriptingObjectPtr instance = scripting_object_new(klass);
        registry.TrackInstance(i, instance, kTrackKeepAndLogOnConflict);
        ScriptingGCHandle watcher;
        watcher.AcquireWeak(instance);
        watchers.push_back(watcher);
    }
}

// The collector is conservative, so the test watches every instance itself and checks the registry
// against what was really collected.
TEST_F(ManagedReferencesRegistryTest, ACollectedInstanceIsNeverHandedOutForReuse)
{
    ManagedReferencesRegistry registry(false);
    std::vector<ScriptingGCHandle> watchers;
    TrackNewInstances(registry, CorlibClass("System", "Object"), watchers);
    scripting_gc_collect_unsafe(0);
    const std::vector<int64_t> listed = AllIds(registry);
    int collected = 0;
    for (int i = 0; i < kTrackedInstances; ++i)
    {
        const bool alive = watchers[i].Resolve() != nullptr;
        collected += alive ? 0 : 1;
        EXPECT_EQ(std::find(listed.begin(), listed.end(), i) != listed.end(), alive) << i;
        EXPECT_EQ(registry.LookupInstanceByIDForReuse(i), watchers[i].Resolve()) << i;
        EXPECT_EQ(registry.LookupInstanceByIDForReuse(i), watchers[i].Resolve()) << i;
    }
    EXPECT_GE(collected, kTrackedInstances * 8 / 10);
    for (ScriptingGCHandle& watcher : watchers)
        watcher.ReleaseAndClear();
}

TEST_F(ManagedReferencesRegistryTest, TheTrackerIgnoresTheNullReferenceAndForgetsNullInstances)
{
    WeakRefInstanceTracker tracker;
    EXPECT_TRUE(tracker.CheckStillAlive(ManagedReferencesRegistry::kNullRefId));
    EXPECT_FALSE(tracker.Remove(ManagedReferencesRegistry::kNullRefId));
    EXPECT_FALSE(tracker.CheckStillAlive(1));
    EXPECT_FALSE(tracker.Remove(1));
    ScriptingObjectPtr a = NewInstance(), b = NewInstance();
    tracker.Add(1, a);
    tracker.Add(1, b);
    EXPECT_TRUE(tracker.CheckStillAlive(1));
    tracker.Add(1, ScriptingObjectPtr());
    EXPECT_FALSE(tracker.CheckStillAlive(1));
    EXPECT_FALSE(tracker.Remove(1));
    tracker.Add(2, a);
    tracker.Clear();
    EXPECT_FALSE(tracker.CheckStillAlive(2));
}

TEST(ManagedReferencesRegistryNameTest, TheFullNameLeavesOutEmptyParts)
{
    struct Case
    {
        const char* assembly;
        const char* nameSpace;
        const char* className;
        const char* expected;
    };
    const Case cases[] = {
        {"Game", "Shop.Items", "Sword", "Game Shop.Items.Sword"},
        {"", "Shop", "Sword", "Shop.Sword"},
        {"Game", "", "Outer/Inner", "Game Outer/Inner"},
        {"", "", "Sword", "Sword"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ManagedReferencesRegistry::FQN(c.assembly, c.nameSpace, c.className).c_str(), c.expected)
            << c.expected;
}
} // namespace
