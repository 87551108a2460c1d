#pragma once
// Small allocators and fixtures shared by the allocator tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/SystemHeap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * kKB;

inline uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// The texts of a log capture as one text, for asserting multi-line reports exactly.
inline std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    return joined;
}

// Refuses every request and owns nothing: drives the fallback and out-of-memory paths.
class RefusingAllocator : public BaseAllocator
{
public:
    explicit RefusingAllocator(const char* name = "TEST_REFUSING") : BaseAllocator(name) {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
    size_t GetRequestedPtrSize(const void*) const override { return 0; }
    void* GetProfilerHeader(const void*) const override { return nullptr; }
};

// Serves from the system heap and counts its blocks and their usable bytes.
class CountingAllocator : public BaseAllocator
{
public:
    explicit CountingAllocator(const char* name = "TEST_COUNTING") : BaseAllocator(name) {}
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

// A memory manager with its allocator set built, as after engine start.
class ReadyMemoryManager : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        manager = GetMemoryManagerPtr();
        ASSERT_TRUE(manager->IsReady());
    }

    MemoryManager* manager = nullptr;
};
