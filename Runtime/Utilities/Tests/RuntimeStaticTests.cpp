#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"
#include "Runtime/Utilities/Tests/IsolatedInitializationList.h"

namespace
{
std::atomic<int> s_Constructed{0};
std::atomic<int> s_Destroyed{0};

struct Counted
{
    Counted() { ++s_Constructed; }
    ~Counted() { ++s_Destroyed; }
    int value = 42;
};

// Slow to build, so that concurrent first uses overlap.
struct SlowToBuild
{
    SlowToBuild()
    {
        ++s_Constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

struct TakesLabel
{
    explicit TakesLabel(const MemLabelId& label) : label(label), values(label) { values.push_back(1); }
    MemLabelId label;
    dynamic_array<int> values;
};
} // namespace

class RuntimeStaticTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        s_Constructed = 0;
        s_Destroyed = 0;
    }

    IsolatedInitializationList isolated;
};

TEST_F(RuntimeStaticTest, BuiltOnFirstUseUnderItsLabelAndDestroyedAtCleanup)
{
    RuntimeStatic<Counted> instance(customLabel.identifier);
    EXPECT_FALSE(instance.IsInitialized());
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u) << "constructing the static allocates nothing";

    EXPECT_EQ(instance->value, 42);
    EXPECT_EQ(&*instance, &instance.Get());
    EXPECT_EQ(s_Constructed, 1);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);

    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_EQ(s_Constructed, 1) << "a static used early is not built again";

    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_FALSE(instance.IsInitialized());
    EXPECT_FALSE(instance.GetMemLabel().HasRootReference());
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);

    // A later use builds a fresh instance, which the next clean-up destroys.
    EXPECT_EQ(instance->value, 42);
    EXPECT_EQ(s_Constructed, 2);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(s_Destroyed, 2);
}

TEST_F(RuntimeStaticTest, BuiltByTheRegisteredInitialization)
{
    RuntimeStatic<Counted> instance(customLabel.identifier, 64, "Managers", "CountedManager");
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_TRUE(instance.IsInitialized());
    EXPECT_EQ(s_Constructed, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&instance.Get()) % 64, 0u);
    (void)instance->value;
    EXPECT_EQ(s_Constructed, 1);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_FALSE(instance.IsInitialized());
}

TEST_F(RuntimeStaticTest, DestroyWithoutInstanceDoesNothing)
{
    RuntimeStatic<Counted> instance(customLabel.identifier);
    instance.Destroy();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(s_Destroyed, 0);
    EXPECT_FALSE(instance.IsInitialized());
}

TEST_F(RuntimeStaticTest, ConcurrentFirstUsesBuildOneInstance)
{
    RuntimeStatic<SlowToBuild> instance(customLabel.identifier);
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<SlowToBuild*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                // Start together; the wait is bounded by the other threads' start-up.
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                seen[i] = &instance.Get();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(s_Constructed, 1);
    for (SlowToBuild* pointer : seen)
        EXPECT_EQ(pointer, &instance.Get());
    instance.Destroy();
}

TEST_F(RuntimeStaticTest, NamesAreTruncatedToThirtyOneCharacters)
{
    struct Case
    {
        const char* given;
        std::string stored;
    };
    const std::string forty(40, 'n');
    const Case cases[] = {
        {forty.c_str(), forty.substr(0, 31)},
        {forty.c_str() + 9, forty.substr(0, 31)}, // exactly 31
        {nullptr, ""},
        {"", ""},
        {"Managers", "Managers"},
    };
    for (const Case& c : cases)
    {
        RuntimeStatic<Counted> instance(kMemUtilityId, 16, c.given, c.given);
        EXPECT_EQ(instance.GetAreaName(), c.stored);
        EXPECT_EQ(instance.GetObjectName(), c.stored);
    }
}

TEST_F(RuntimeStaticTest, LabelledTypeReceivesTheStaticsLabel)
{
    RuntimeStatic<TakesLabel, true> instance(customLabel.identifier, 16, "Managers", "TakesLabel");
    EXPECT_EQ(instance->label.identifier, customLabel.identifier);
    EXPECT_EQ(instance->label.rootReference, instance.GetMemLabel().rootReference);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 2u) << "the instance and its array";
    instance.Destroy();
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
}
