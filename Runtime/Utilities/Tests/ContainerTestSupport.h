#pragma once
// Shared by the container tests: a memory manager with its allocator set, a custom label of its
// own allocator (so that label counts start at zero and moves cross allocators) and an element
// type that counts its live instances.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

// A custom label's own allocator, so that its counts start at zero.
struct ContainerTestAllocator : CountingAllocator
{
    ContainerTestAllocator() : CountingAllocator("TEST_CONTAINERS") {}
};

// Counts live instances and remembers the label it was built with, if any.
struct Tracked
{
    static inline int s_Live = 0;

    int value = 0;
    MemLabelId label = kMemInvalidLabel;

    Tracked() { ++s_Live; }
    explicit Tracked(int v) : value(v) { ++s_Live; }
    Tracked(const Tracked& other) : value(other.value) { ++s_Live; }
    ~Tracked() { --s_Live; }
    Tracked& operator=(const Tracked&) = default;
    bool operator==(const Tracked& other) const { return value == other.value; }
};

// Like Tracked, but constructed with its container's label.
struct TrackedWithLabel : Tracked
{
    explicit TrackedWithLabel(const MemLabelId& l) { label = l; }
    TrackedWithLabel(int v, const MemLabelId& l) : Tracked(v) { label = l; }
    TrackedWithLabel(const TrackedWithLabel& other, const MemLabelId& l) : Tracked(other) { label = l; }
};

class ContainerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        manager = GetMemoryManagerPtr();
        ASSERT_TRUE(manager->IsReady());
        customLabel = manager->AddCustomAllocator(&customAllocator);
        Tracked::s_Live = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(manager->GetAllocCount(customLabel), 0u) << "a container leaked a block";
        manager->RemoveCustomAllocator(customLabel);
        EXPECT_EQ(Tracked::s_Live, 0) << "elements were leaked or destroyed twice";
    }

    MemoryManager* manager = nullptr;
    ContainerTestAllocator customAllocator;
    MemLabelId customLabel;
};
