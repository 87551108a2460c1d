#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TlsfHeap.h"
#include "Runtime/Scripting/NatrunMemoryWrapper.h"

namespace
{
TEST(NatrunMemoryWrapper, SmallBlocksComeFromPoolsAndLargeOnesStandAlone)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    void* small = wrapper.AllocateAligned(100, 8);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    EXPECT_EQ(wrapper.GetPoolBytes(), NatrunMemoryWrapper::kPoolSize + tlsf_size());
    EXPECT_EQ(wrapper.GetLargeBlockBytes(), 0u);
    void* large = wrapper.AllocateAligned(5000, 64);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 64, 0u);
    EXPECT_EQ(wrapper.GetLargeBlockBytes(), 5000u);
    wrapper.Deallocate(large);
    EXPECT_EQ(wrapper.GetLargeBlockBytes(), 0u);
    wrapper.Deallocate(small);
    wrapper.Deallocate(nullptr);
}

TEST(NatrunMemoryWrapper, ReallocationKeepsTheBytesAcrossBothKinds)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    char* block = static_cast<char*>(wrapper.AlignedRealloc(nullptr, 64, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 64);
    block = static_cast<char*>(wrapper.AlignedRealloc(block, 9000, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(wrapper.GetLargeBlockBytes(), 9000u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0x5a) << i;
    block = static_cast<char*>(wrapper.AlignedRealloc(block, 32, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(wrapper.GetLargeBlockBytes(), 0u);
    EXPECT_EQ(block[31], 0x5a);
    EXPECT_EQ(wrapper.AlignedRealloc(block, 0, 16), nullptr);
}

TEST(NatrunMemoryWrapper, ItsPoolsGoWithIt)
{
    MemoryManager& manager = *MemoryManager::InitializeMemoryLazily();
    const size_t before = manager.GetAllocatedMemory(kMemScriptingNativeRuntime);
    {
        NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
        // A zero size still gets a block of its own.
        void* first = wrapper.AllocateAligned(0, 0);
        void* second = wrapper.AllocateAligned(0, 0);
        EXPECT_NE(first, nullptr);
        EXPECT_NE(first, second);
        for (int i = 0; i < 100; ++i)
            wrapper.AllocateAligned(1000, 16);
        EXPECT_GT(wrapper.GetPoolBytes(), 4 * NatrunMemoryWrapper::kPoolSize);
    }
    EXPECT_EQ(manager.GetAllocatedMemory(kMemScriptingNativeRuntime), before);
}
} // namespace
