#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"

namespace
{
struct DelayedCallClock
{
    double time = 0.0;
    int64_t frame = 0;
};
DelayedCallClock g_DelayedCallClock;

double DelayedCallTestTime()
{
    return g_DelayedCallClock.time;
}

int64_t DelayedCallTestFrame()
{
    return g_DelayedCallClock.frame;
}

const DelayedCallTimeSource kDelayedCallTestSource = {&DelayedCallTestTime, &DelayedCallTestTime, &DelayedCallTestTime,
                                                      &DelayedCallTestFrame};

// What the calls and clean-ups did, in order: "<label>" for a call, "cleanup <label>" for a clean-up.
std::vector<std::string> g_DelayedCallEvents;

struct DelayedCallProbe
{
    explicit DelayedCallProbe(std::string name, CallObjectState state = kCallObjectKeepUserData)
        : label(std::move(name)), result(state)
    {
    }

    std::string label;
    CallObjectState result = kCallObjectKeepUserData;
    std::function<void()> hook;
};

CallObjectState RecordDelayedCall(Object*, void* userData)
{
    auto* probe = static_cast<DelayedCallProbe*>(userData);
    g_DelayedCallEvents.push_back(probe->label);
    if (probe->hook)
        probe->hook();
    return probe->result;
}

void RecordDelayedCleanup(void* userData)
{
    g_DelayedCallEvents.push_back("cleanup " + static_cast<DelayedCallProbe*>(userData)->label);
}

bool MatchDelayedProbe(void* userData, void* matchData)
{
    return userData == matchData;
}
} // namespace

class DelayedCallManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        manager = Make<DelayedCallManager>();
        SetManagerPtrInContext(8, manager);
        SetDelayedCallTimeSource(&kDelayedCallTestSource);
        g_DelayedCallClock = DelayedCallClock();
        g_DelayedCallEvents.clear();
        owner = Make<TestNamedAsset>();
    }
    void TearDown() override
    {
        manager->ClearAll();
        SetManagerPtrInContext(8, nullptr);
        SetDelayedCallTimeSource(nullptr);
        CoreClassesTest::TearDown();
    }
    void Call(DelayedCallProbe& probe, float delay, uint32_t mode, float repeatRate = 0.0f)
    {
        CallDelayed(&RecordDelayedCall, PPtr<Object>(owner), delay, &probe, repeatRate, &RecordDelayedCleanup, mode);
    }
    void RunFrameAt(double time)
    {
        g_DelayedCallClock.time = time;
        manager->Update(DelayedCallManager::kCallInFrame);
    }

    DelayedCallManager* manager = nullptr;
    Object* owner = nullptr;
};

TEST_F(DelayedCallManagerTest, EqualTimesRunInOrderAndCallsMadeDuringARunWaitForTheNextRun)
{
    DelayedCallProbe first{"first"}, second{"second"}, late{"late"}, added{"added"};
    first.hook = [&] { Call(added, -5.0f, DelayedCallManager::kCallInFrame); };
    Call(late, 2.0f, DelayedCallManager::kCallInFrame);
    Call(first, 1.0f, DelayedCallManager::kCallInFrame);
    Call(second, 1.0f, DelayedCallManager::kCallInFrame);
    RunFrameAt(1.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"first", "second"}));
    manager->Update(DelayedCallManager::kCallInFixedStep);
    EXPECT_EQ(g_DelayedCallEvents.size(), 2u) << "another mode's run";
    RunFrameAt(2.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"first", "second", "added", "late"}));
}

TEST_F(DelayedCallManagerTest, ANextFrameCallWaitsForTheNextFrame)
{
    DelayedCallProbe probe{"next"};
    g_DelayedCallClock.frame = 7;
    Call(probe, 0.0f, DelayedCallManager::kCallInFrame | DelayedCallManager::kCallNotBeforeNextFrame);
    manager->Update(DelayedCallManager::kCallInFixedStep);
    RunFrameAt(5.0);
    EXPECT_TRUE(g_DelayedCallEvents.empty());
    g_DelayedCallClock.frame = 8;
    RunFrameAt(5.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"next"}));
}

TEST_F(DelayedCallManagerTest, ARepeatingCallRunsAtEachIntervalUntilCancelled)
{
    DelayedCallProbe probe{"tick"};
    Call(probe, 1.0f, DelayedCallManager::kCallInFrame, 0.5f);
    const std::pair<double, int> frames[] = {{0.9, 0}, {1.0, 1}, {1.2, 1}, {1.5, 2}, {2.0, 3}, {2.2, 3}};
    for (const auto& [time, expected] : frames)
    {
        RunFrameAt(time);
        EXPECT_EQ(int(g_DelayedCallEvents.size()), expected) << "at " << time;
    }
    manager->CancelCallDelayed(PPtr<Object>(owner), &RecordDelayedCall, nullptr, nullptr);
    EXPECT_EQ(g_DelayedCallEvents.back(), "cleanup tick");
    EXPECT_FALSE(manager->HasDelayedCall(PPtr<Object>(owner), &RecordDelayedCall, nullptr, nullptr));
}

TEST_F(DelayedCallManagerTest, TheResultDecidesWhetherTheCleanupRuns)
{
    DelayedCallProbe keep{"keep"}, release{"release", kCallObjectReleaseUserData};
    Call(keep, 0.0f, DelayedCallManager::kCallInFrame);
    Call(release, 0.0f, DelayedCallManager::kCallInFrame);
    RunFrameAt(0.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"keep", "release", "cleanup release"}));
}

TEST_F(DelayedCallManagerTest, ACallWhoseObjectWasDestroyedNeverRunsAndItsCleanupRunsOnce)
{
    DelayedCallProbe probe{"orphan"};
    Call(probe, 1.0f, DelayedCallManager::kCallInFrame);
    DestroySingleObject(owner);
    RunFrameAt(1.0);
    RunFrameAt(2.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"cleanup orphan"}));
}

TEST_F(DelayedCallManagerTest, CancellingWithAMatchTakesOnlyTheMatchingCalls)
{
    DelayedCallProbe a{"a"}, b{"b"};
    Call(a, 1.0f, DelayedCallManager::kCallInFrame);
    Call(b, 1.0f, DelayedCallManager::kCallInFrame);
    manager->CancelCallDelayed(PPtr<Object>(owner), &RecordDelayedCall, &MatchDelayedProbe, &a);
    EXPECT_FALSE(manager->HasDelayedCall(PPtr<Object>(owner), &RecordDelayedCall, &MatchDelayedProbe, &a));
    EXPECT_TRUE(manager->HasDelayedCall(PPtr<Object>(owner), &RecordDelayedCall, &MatchDelayedProbe, &b));
    RunFrameAt(1.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"cleanup a", "b"}));
}

TEST_F(DelayedCallManagerTest, ClearingRunsOnlyTheDelayedDestructionsAndEveryCleanup)
{
    Object* doomed = Make<TestNamedAsset>();
    const int32_t doomedID = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 10.0f);
    DelayedCallProbe pending{"pending"};
    Call(pending, 10.0f, DelayedCallManager::kCallInFrame);
    manager->ClearAll();
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"cleanup pending"}));
}

// A NaN time cannot be ordered: the call is never due, and it holds back no other call.
TEST_F(DelayedCallManagerTest, ACallWithANaNDelayNeverRunsAndBlocksNothing)
{
    DelayedCallProbe never{"never"}, later{"later"};
    Call(never, std::nanf(""), DelayedCallManager::kCallInFrame);
    Call(later, 1.0f, DelayedCallManager::kCallInFrame);
    RunFrameAt(1.0);
    EXPECT_EQ(g_DelayedCallEvents, (std::vector<std::string>{"later"}));
    manager->ClearAll();
    EXPECT_EQ(g_DelayedCallEvents.back(), "cleanup never");
}
