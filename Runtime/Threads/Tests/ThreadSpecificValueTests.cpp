#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/Tests/IsolatedInitializationList.h"

namespace
{
struct Payload
{
    int value;
};

TEST(ThreadSpecificValue, EveryThreadHasItsOwnValueStartingAtZero)
{
    ThreadSpecificValue<int> value;
    EXPECT_EQ(static_cast<int>(value), 0);
    value = 5;
    int seenByOther = -1;
    int otherAfterWrite = -1;
    std::thread other(
        [&]
        {
            seenByOther = value;
            value = 7;
            otherAfterWrite = value;
        });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(otherAfterWrite, 7);
    EXPECT_EQ(static_cast<int>(value), 5);
}

TEST(ThreadSpecificValue, PointerValueReachesItsObject)
{
    Payload payload = {42};
    ThreadSpecificValue<Payload*> pointer;
    EXPECT_EQ(static_cast<Payload*>(pointer), nullptr);
    pointer = &payload;
    EXPECT_EQ(pointer->value, 42);
}

// The engine's records are set aside: only this value's clean-up runs.
TEST(ThreadSpecificValue, RuntimeCleanupForgetsEveryThreadsValue)
{
    IsolatedInitializationList isolated;
    {
        ThreadSpecificValue<int> value;
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        value = 9;
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
        EXPECT_EQ(static_cast<int>(value), 0);
        value = 3;
        EXPECT_EQ(static_cast<int>(value), 3);
    }
}
} // namespace
