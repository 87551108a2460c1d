#pragma once
// Shared by the container tests: a memory manager with its allocator set, a custom label of its
// own allocator (so that label counts start at zero and moves cross allocators) and an element
// type that counts its live instances.
#include <gtest/gtest.h>

#include "External/platkit/SystemHeap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

// Serves from the system heap and counts its blocks and their usable bytes.
class ContainerTestAllocator final : public BaseAllocator
{
public:
    ContainerTestAllocator() : BaseAllocator("TEST_CONTAINERS") {}
    void* Allocate(size_t size, int alignment) override
    {
        void* block = OxlenClassic::SystemHeap_Allocate(size, alignment);
        if (block != nullptr)
            RegisterAllocationData(OxlenClassic::SystemHeap_GetSize(block), 0);
        return block;
    }
    // The memory manager then moves the block through Allocate and Deallocate.
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void* block) override
    {
        RegisterDeallocationData(OxlenClassic::SystemHeap_GetSize(block), 0);
        OxlenClassic::SystemHeap_Free(block);
    }
    bool Contains(const void* block) const override { return OxlenClassic::SystemHeap_GetSize(block) != 0; }
    size_t GetPtrSize(const void* block) const override { return OxlenClassic::SystemHeap_GetSize(block); }
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    void* GetProfilerHeader(const void*) const override { return nullptr; }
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
