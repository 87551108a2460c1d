#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Tests/IsolatedInitializationList.h"

namespace
{
using InitRecord = RegisterRuntimeInitializeAndCleanup;

// Calls as they happen: +id for an initialisation, -id for a clean-up.
std::vector<int> s_Calls;

struct Owner
{
    int id;
};

void Initialize(void* userData)
{
    s_Calls.push_back(static_cast<Owner*>(userData)->id);
}

void Cleanup(void* userData)
{
    s_Calls.push_back(-static_cast<Owner*>(userData)->id);
}

std::vector<int> Negated(std::vector<int> ids)
{
    for (int& id : ids)
        id = -id;
    return ids;
}
} // namespace

class StaticInitializationList : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        s_Calls.clear();
    }

    IsolatedInitializationList isolated;
};

TEST_F(StaticInitializationList, EmptyListRunsNothing)
{
    InitRecord::ExecuteInitializations();
    InitRecord::ExecuteCleanup();
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(StaticInitializationList, RunsByOrderThenAddressAndCleansUpInReverse)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> orders; // by ascending record address
    };
    const Case cases[] = {
        {"distinct orders", {0, -5, 1001, INT_MIN, 1, -1000000}},
        {"equal orders", {0, 0, 0, 0}},
        {"mixed", {1, 0, 1, -5, 0, -5}},
    };
    for (const Case& c : cases)
    {
        const size_t count = c.orders.size();
        std::vector<Owner> owners(count);
        std::vector<std::optional<InitRecord>> records(count); // addresses ascend with the index
        // Registration in descending address order, so that it cannot explain the result.
        for (size_t i = count; i-- > 0;)
        {
            owners[i].id = static_cast<int>(i) + 1;
            records[i].emplace(&Initialize, &Cleanup, c.orders[i], &owners[i]);
        }
        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 1);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return c.orders[a - 1] < c.orders[b - 1]; });

        s_Calls.clear();
        InitRecord::ExecuteInitializations();
        EXPECT_EQ(s_Calls, expected) << c.name;

        s_Calls.clear();
        InitRecord::ExecuteCleanup();
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(s_Calls, Negated(expected)) << c.name;
    }
}

TEST_F(StaticInitializationList, SortIsAStrictOrderByNumberThenAddress)
{
    std::optional<InitRecord> records[3];
    records[0].emplace(nullptr, nullptr, 5);
    records[1].emplace(nullptr, nullptr, -5);
    records[2].emplace(nullptr, nullptr, 5);
    EXPECT_TRUE(InitRecord::Sort(&*records[1], &*records[0]));
    EXPECT_FALSE(InitRecord::Sort(&*records[0], &*records[1]));
    EXPECT_TRUE(InitRecord::Sort(&*records[0], &*records[2]));
    EXPECT_FALSE(InitRecord::Sort(&*records[2], &*records[0]));
    EXPECT_FALSE(InitRecord::Sort(&*records[0], &*records[0]));
}

TEST_F(StaticInitializationList, RecordWithoutInitializeStillCleansUp)
{
    Owner owner{7};
    InitRecord record(nullptr, &Cleanup, 0, &owner);
    InitRecord::ExecuteInitializations();
    EXPECT_TRUE(s_Calls.empty());
    InitRecord::ExecuteCleanup();
    EXPECT_EQ(s_Calls, (std::vector<int>{-7}));
}

TEST_F(StaticInitializationList, EachRunReachesOnlyWhatIsDue)
{
    Owner first{1};
    Owner second{2};
    InitRecord early(&Initialize, &Cleanup, 0, &first);
    InitRecord::ExecuteInitializations();
    InitRecord::ExecuteInitializations();
    EXPECT_EQ(s_Calls, (std::vector<int>{1})) << "a second run initialises nothing twice";

    {
        // Registered after the run: neither initialised nor cleaned up until the next run.
        InitRecord late(&Initialize, &Cleanup, -10, &second);
        s_Calls.clear();
        InitRecord::ExecuteCleanup();
        EXPECT_EQ(s_Calls, (std::vector<int>{-1}));
        InitRecord::ExecuteCleanup();
        EXPECT_EQ(s_Calls, (std::vector<int>{-1})) << "a second clean-up does nothing";

        s_Calls.clear();
        InitRecord::ExecuteInitializations();
        EXPECT_EQ(s_Calls, (std::vector<int>{2, 1})) << "after a clean-up everything initialises again";
        s_Calls.clear();
        InitRecord::ExecuteCleanup();
        EXPECT_EQ(s_Calls, (std::vector<int>{-1, -2}));
    }

    Owner third{3};
    InitRecord::ExecuteInitializations();
    InitRecord added(&Initialize, &Cleanup, 5, &third);
    s_Calls.clear();
    InitRecord::ExecuteInitializations();
    EXPECT_EQ(s_Calls, (std::vector<int>{3})) << "a later run reaches only the new record";
    InitRecord::ExecuteCleanup();
}

TEST_F(StaticInitializationList, DestroyedRecordLeavesTheListFromAnyPosition)
{
    // Registered 1, 2, 3: record 3 is the head, record 1 the tail.
    for (int removed = 1; removed <= 3; ++removed)
    {
        Owner owners[3] = {{1}, {2}, {3}};
        std::optional<InitRecord> records[3];
        for (int i = 0; i < 3; ++i)
            records[i].emplace(&Initialize, &Cleanup, i, &owners[i]);
        records[removed - 1].reset();

        s_Calls.clear();
        InitRecord::ExecuteInitializations();
        std::vector<int> expected;
        for (int id = 1; id <= 3; ++id)
        {
            if (id != removed)
                expected.push_back(id);
        }
        EXPECT_EQ(s_Calls, expected) << "removed " << removed;
        InitRecord::ExecuteCleanup();
        for (std::optional<InitRecord>& record : records)
            record.reset();
        EXPECT_EQ(InitRecord::s_LastRegistered, nullptr);
    }
}

TEST(StaticInitializationListInEngine, RunsInsideEngineStartAndStop)
{
    // Engine start and stop happen once per process: run them in a child.
    EXPECT_EXIT(
        {
            static bool s_ReadyAtInitialize = false;
            static bool s_ReadyAtCleanup = false;
            InitRecord record([](void*) { s_ReadyAtInitialize = GetMemoryManagerPtr()->IsReady(); },
                          [](void*) { s_ReadyAtCleanup = GetMemoryManagerPtr()->IsReady(); }, 0);
            RuntimeInitialize();
            if (!s_ReadyAtInitialize)
                exit(1); // initialised before the real allocators exist
            RuntimeCleanup();
            exit(s_ReadyAtCleanup ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}
