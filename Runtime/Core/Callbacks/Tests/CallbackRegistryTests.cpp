#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/CallbackRegistry.h"
#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Which callback ran, with which argument.
typedef std::vector<std::pair<int, void*>> Calls;

CallbackRegistry::Callback Recorder(Calls& calls, int id)
{
    return [&calls, id](void* argument) { calls.push_back({id, argument}); };
}

Calls Sorted(Calls calls)
{
    std::sort(calls.begin(), calls.end());
    return calls;
}

TEST(CallbackRegistry, GeneratedKeysCountFromOneAndEveryCallbackGetsTheArgument)
{
    CallbackRegistry registry(kMemTest);
    Calls calls;
    registry.Invoke(nullptr); // nothing registered: nothing happens
    EXPECT_EQ(registry.Register(Recorder(calls, 1)), "MainCallbackRegistryID_1");
    EXPECT_EQ(registry.Register(Recorder(calls, 2)), "MainCallbackRegistryID_2");
    EXPECT_EQ(registry.Register(Recorder(calls, 3), "mine"), "mine");

    int argument = 0;
    registry.Invoke(&argument);
    EXPECT_EQ(Sorted(calls), (Calls{{1, &argument}, {2, &argument}, {3, &argument}}));

    EXPECT_TRUE(registry.Unregister("MainCallbackRegistryID_1"));
    EXPECT_FALSE(registry.Unregister("MainCallbackRegistryID_1"));
    calls.clear();
    registry.Invoke(nullptr);
    EXPECT_EQ(Sorted(calls), (Calls{{2, nullptr}, {3, nullptr}}));

    registry.UnregisterAll();
    calls.clear();
    registry.Invoke(nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(registry.Register(Recorder(calls, 4)), "MainCallbackRegistryID_3");
}

TEST(CallbackRegistry, ATakenKeyKeepsItsFirstFunction)
{
    CallbackRegistry registry(kMemTest);
    EXPECT_FALSE(registry.Unregister("42"));

    Calls calls;
    EXPECT_EQ(registry.Register(Recorder(calls, 0), "42"), "42");
    for (int i = 1; i < 100; ++i)
        EXPECT_TRUE(registry.Register(Recorder(calls, i), "42").empty()) << i;
    registry.Invoke(nullptr);
    EXPECT_EQ(calls, (Calls{{0, nullptr}}));

    // A generated key that the caller took already is refused the same way.
    calls.clear();
    EXPECT_EQ(registry.Register(Recorder(calls, 1), "MainCallbackRegistryID_1"), "MainCallbackRegistryID_1");
    EXPECT_TRUE(registry.Register(Recorder(calls, 2)).empty());
    EXPECT_EQ(registry.Register(Recorder(calls, 3)), "MainCallbackRegistryID_2");
    registry.Invoke(nullptr);
    EXPECT_EQ(Sorted(calls), (Calls{{0, nullptr}, {1, nullptr}, {3, nullptr}}));
}

TEST(CallbackRegistry, EmptyFunctionsAreRefused)
{
    CallbackRegistry registry(kMemTest);
    LogCapture log;
    log.Expect(LogType_Error, "CallbackRegistry: an empty function cannot be registered");
    EXPECT_TRUE(registry.Register(CallbackRegistry::Callback()).empty());
    EXPECT_TRUE(registry.Register(CallbackRegistry::Callback(), "key").empty());
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    registry.Invoke(nullptr);
    EXPECT_FALSE(registry.Unregister("key"));

    Calls calls;
    EXPECT_EQ(registry.Register(Recorder(calls, 1)), "MainCallbackRegistryID_1") << "a refusal uses no id";
}

class CallbackRegistryMemoryTest : public LabelCountingTest
{
};

TEST_F(CallbackRegistryMemoryTest, StoresUnderItsLabelAndReleasesEverything)
{
    const size_t before = Count(kMemTest);
    auto state = std::make_shared<int>(0);
    {
        CallbackRegistry registry(kMemTest);
        registry.Register([state](void*) { ++*state; });
        registry.Register([state](void*) { ++*state; }, "a key long enough to need a heap block of its own");
        EXPECT_GT(Count(kMemTest), before);
        EXPECT_EQ(state.use_count(), 3);

        registry.UnregisterAll();
        EXPECT_EQ(state.use_count(), 1) << "UnregisterAll destroys the functions";
        registry.Register([state](void*) { ++*state; });
        registry.Invoke(nullptr);
        EXPECT_EQ(*state, 1);
    }
    EXPECT_EQ(state.use_count(), 1) << "the destructor unregisters everything";
    EXPECT_EQ(Count(kMemTest), before);
}
} // namespace
