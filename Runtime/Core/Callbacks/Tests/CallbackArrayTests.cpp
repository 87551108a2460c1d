#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/ConsoleOutput.h"

namespace
{
// What the callbacks saw, in call order.
std::vector<std::string> s_Calls;

class CallbackArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
};

void CallA()
{
    s_Calls.push_back("A");
}

void CallB()
{
    s_Calls.push_back("B");
}

void CallC()
{
    s_Calls.push_back("C");
}

void CallNamed(const void* userData)
{
    s_Calls.push_back(static_cast<const char*>(userData));
}

TEST_F(CallbackArrayTest, CallsInRegistrationOrderWithUserData)
{
    CallbackArray array;
    EXPECT_EQ(array.GetNumRegistered(), 0u);
    array.Invoke();
    EXPECT_TRUE(s_Calls.empty());

    static const char kFirst[] = "first";
    static const char kSecond[] = "second";
    array.Register(CallA);
    array.Register(nullptr, CallNamed, kFirst);
    array.Register(CallB);
    array.Register(nullptr, CallNamed, kSecond);
    EXPECT_EQ(array.GetNumRegistered(), 4u);

    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A", "first", "B", "second"}));
}

TEST_F(CallbackArrayTest, SameFunctionWithDifferentUserDataIsCalledForEachPair)
{
    static const char kOne[] = "one";
    static const char kTwo[] = "two";
    CallbackArray array;
    array.Register(nullptr, CallNamed, kOne);
    array.Register(nullptr, CallNamed, kTwo);
    EXPECT_TRUE(array.IsRegistered(CallNamed, kOne));
    EXPECT_TRUE(array.IsRegistered(CallNamed, kTwo));
    EXPECT_FALSE(array.IsRegistered(CallNamed, nullptr));
    EXPECT_FALSE(array.IsRegistered(CallA, kOne));

    array.Unregister(CallNamed, kOne);
    EXPECT_FALSE(array.IsRegistered(CallNamed, kOne));
    EXPECT_TRUE(array.IsRegistered(CallNamed, kTwo));
    EXPECT_EQ(array.GetNumRegistered(), 1u);
    array.Invoke();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"two"});
}

TEST_F(CallbackArrayTest, UnregisterRemovesTheFirstMatchOnlyAndKeepsTheOrder)
{
    CallbackArray array;
    array.Unregister(CallA); // empty array: nothing happens
    array.Register(CallA);
    array.Register(CallB);
    array.Register(CallA); // duplicates are two entries
    array.Register(CallC);
    array.Unregister(CallB, &s_Calls); // other user data: no match
    EXPECT_EQ(array.GetNumRegistered(), 4u);

    array.Unregister(CallA);
    EXPECT_EQ(array.GetNumRegistered(), 3u);
    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"B", "A", "C"}));

    array.Unregister(CallC);
    array.Unregister(CallB);
    array.Unregister(CallA);
    EXPECT_EQ(array.GetNumRegistered(), 0u);
    EXPECT_FALSE(array.IsRegistered(CallA));
}

// Counting callbacks and callbacks that remove themselves while the array is invoked.
CallbackArray s_Array;
int s_Counter = 0;

void Count()
{
    ++s_Counter;
}

void RemoveSelf()
{
    s_Calls.push_back("removed self");
    s_Array.Unregister(RemoveSelf);
}

void RemoveCallC()
{
    s_Calls.push_back("removed C");
    s_Array.Unregister(CallC);
}

void AddCallC()
{
    s_Calls.push_back("added C");
    s_Array.Register(CallC);
}

class CallbackArrayChangedDuringInvokeTest : public CallbackArrayTest
{
protected:
    void SetUp() override
    {
        CallbackArrayTest::SetUp();
        s_Counter = 0;
    }
    void TearDown() override
    {
        while (s_Array.GetNumRegistered() != 0)
        {
            s_Array.Unregister(Count);
            s_Array.Unregister(RemoveSelf);
            s_Array.Unregister(RemoveCallC);
            s_Array.Unregister(AddCallC);
            s_Array.Unregister(CallA);
            s_Array.Unregister(CallC);
        }
    }
};

TEST_F(CallbackArrayChangedDuringInvokeTest, CallbackThatRemovesItselfRunsOnce)
{
    s_Array.Register(RemoveSelf);
    s_Array.Invoke();
    EXPECT_EQ(s_Array.GetNumRegistered(), 0u);
    s_Array.Invoke();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"removed self"});
}

TEST_F(CallbackArrayChangedDuringInvokeTest, RemovalsAreCompactedAfterTheInvocation)
{
    s_Array.Register(Count);
    s_Array.Register(RemoveSelf);
    s_Array.Register(Count);
    s_Array.Register(RemoveSelf);
    s_Array.Register(Count);

    s_Array.Invoke();
    EXPECT_EQ(s_Counter, 3);
    EXPECT_EQ(s_Array.GetNumRegistered(), 3u);
    s_Array.Invoke();
    EXPECT_EQ(s_Counter, 6);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"removed self", "removed self"}));
}

TEST_F(CallbackArrayChangedDuringInvokeTest, LaterEntryRemovedDuringTheInvocationIsNotCalled)
{
    s_Array.Register(RemoveCallC);
    s_Array.Register(CallA);
    s_Array.Register(CallC);
    s_Array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"removed C", "A"}));
    EXPECT_EQ(s_Array.GetNumRegistered(), 2u);
    EXPECT_FALSE(s_Array.IsRegistered(CallC));
}

TEST_F(CallbackArrayChangedDuringInvokeTest, AdditionsAreCalledInTheSameInvocation)
{
    s_Array.Register(AddCallC);
    s_Array.Register(CallA);
    s_Array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"added C", "A", "C"}));
    EXPECT_EQ(s_Array.GetNumRegistered(), 3u);
}

TEST_F(CallbackArrayChangedDuringInvokeTest, AdditionAndRemovalInOneInvocation)
{
    // RemoveSelf leaves a cleared entry in front of the added one; compaction keeps the order.
    s_Array.Register(RemoveSelf);
    s_Array.Register(AddCallC);
    s_Array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"removed self", "added C", "C"}));
    s_Calls.clear();
    s_Array.Unregister(AddCallC);
    s_Array.Invoke();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"C"});
}

// The arguments of each variant reach plain and user-data callbacks alike.
struct Received
{
    const void* userData;
    int a;
    const std::string* b;
    double c;
    char d;
    uint64_t e;
};
std::vector<Received> s_Received;

void ReceiveFive(int a, const std::string& b, double c, char d, uint64_t e)
{
    s_Received.push_back({nullptr, a, &b, c, d, e});
}

void ReceiveFiveWithUserData(const void* userData, int a, const std::string& b, double c, char d, uint64_t e)
{
    s_Received.push_back({userData, a, &b, c, d, e});
}

void ReceiveOne(int a)
{
    s_Received.push_back({nullptr, a, nullptr, 0, 0, 0});
}

void ReceiveOneWithUserData(const void* userData, int a)
{
    s_Received.push_back({userData, a, nullptr, 0, 0, 0});
}

TEST(CallbackArrayArguments, ArgumentsReachEveryCallback)
{
    s_Received.clear();
    int userData = 0;
    const std::string text = "text";
    CallbackArray5<int, const std::string&, double, char, uint64_t> five;
    five.Register(ReceiveFive);
    five.Register(nullptr, ReceiveFiveWithUserData, &userData);
    five.Invoke(7, text, 2.5, 'x', 0x123456789ull);

    ASSERT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[0].userData, nullptr);
    EXPECT_EQ(s_Received[1].userData, &userData);
    for (const Received& r : s_Received)
    {
        EXPECT_EQ(r.a, 7);
        EXPECT_EQ(r.b, &text); // passed by reference, not copied
        EXPECT_EQ(r.c, 2.5);
        EXPECT_EQ(r.d, 'x');
        EXPECT_EQ(r.e, 0x123456789ull);
    }

    s_Received.clear();
    PluginCallbackArray1<int> plugin;
    plugin.Register(ReceiveOne);
    plugin.Register(nullptr, ReceiveOneWithUserData, &userData);
    plugin.Invoke(3);
    ASSERT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[0].a, 3);
    EXPECT_EQ(s_Received[1].a, 3);
    EXPECT_EQ(s_Received[1].userData, &userData);
}

// Answers of the "any true" array's callbacks, and who was asked.
std::vector<std::string> s_Asked;

bool AnswerFalse()
{
    s_Asked.push_back("false");
    return false;
}

bool AnswerTrue()
{
    s_Asked.push_back("true");
    return true;
}

bool AnswerUserData(const void* userData)
{
    s_Asked.push_back("user data");
    return *static_cast<const bool*>(userData);
}

TEST(CallbackArrayReturnsAnyTrue, StopsAtTheFirstTrueAnswer)
{
    s_Asked.clear();
    CallbackArrayReturnsAnyTrue array;
    EXPECT_FALSE(array.Invoke());

    array.Register(AnswerFalse);
    EXPECT_FALSE(array.Invoke());

    const bool yes = true;
    array.Register(nullptr, AnswerUserData, &yes);
    array.Register(AnswerTrue);
    s_Asked.clear();
    EXPECT_TRUE(array.Invoke());
    EXPECT_EQ(s_Asked, (std::vector<std::string>{"false", "user data"}));

    array.Unregister(AnswerUserData, &yes);
    s_Asked.clear();
    EXPECT_TRUE(array.Invoke());
    EXPECT_EQ(s_Asked, (std::vector<std::string>{"false", "true"}));
}

CallbackArrayReturnsAnyTrue s_AnyTrue;

bool AnswerTrueAndRemoveSelf()
{
    s_AnyTrue.Unregister(AnswerTrueAndRemoveSelf);
    return true;
}

TEST(CallbackArrayReturnsAnyTrue, CompactsAlsoWhenStoppedEarly)
{
    s_AnyTrue.Register(AnswerTrueAndRemoveSelf);
    s_AnyTrue.Register(AnswerFalse);
    EXPECT_TRUE(s_AnyTrue.Invoke());
    EXPECT_EQ(s_AnyTrue.GetNumRegistered(), 1u);
    EXPECT_FALSE(s_AnyTrue.Invoke());
    s_AnyTrue.Unregister(AnswerFalse);
}

// The console output of the death tests' children goes to stderr, where the tests read it.
bool PrintToStderr(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

void FillToCapacity(CallbackArray& array)
{
    for (uint32_t i = 0; i < CallbackArray::kMaxCallback; ++i)
        array.Register(Count);
}

TEST(CallbackArrayDeathTest, RegistrationBeyondCapacityIsFatal)
{
    EXPECT_EXIT(
        {
            SetLogEntryHandler(PrintToStderr);
            CallbackArray array;
            FillToCapacity(array);
            fprintf(stderr, "full\n");
            array.Register(CallA);
            fprintf(stderr, "still running\n");
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "^full\nCallback registration failed. Increase kMaxCallback.\n$");
}

TEST(CallbackArrayDeathTest, RefusedRegistrationLeavesTheArrayUnchanged)
{
    // With the trap ignored the process goes on: the 129th entry was not stored.
    EXPECT_EXIT(
        {
            signal(SIGTRAP, SIG_IGN);
            SetLogEntryHandler(PrintToStderr);
            CallbackArray array;
            FillToCapacity(array);
            array.Register(CallA);
            s_Counter = 0;
            s_Calls.clear();
            array.Invoke();
            fprintf(stderr, "%u registered, %d counted, %zu others\n", array.GetNumRegistered(), s_Counter,
                    s_Calls.size());
            exit(0);
        },
        testing::ExitedWithCode(0), "Increase kMaxCallback.\n128 registered, 128 counted, 0 others\n$");
}
} // namespace
