#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"
#include "Runtime/Allocator/ScriptTempMallocLabel.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
TEST_F(ReadyMemoryManager, ScriptTemporaryMemoryIsChargedToItsPoolRoot)
{
    ASSERT_NE(MemoryProfiler::s_MemoryProfiler, nullptr);
    ASSERT_EQ(g_ScriptTempMallocLabel, nullptr); // engine start-up work does not run in these tests
    EXPECT_EQ(GetScriptTempMallocLabel().identifier, kMemUtilityId);
    EXPECT_FALSE(GetScriptTempMallocLabel().HasRootReference());

    CreateScriptTempMallocLabel(nullptr);
    ASSERT_NE(g_ScriptTempMallocLabel, nullptr);
    const MemLabelId label = GetScriptTempMallocLabel();
    EXPECT_EQ(label.identifier, kMemUtilityId);
    ASSERT_TRUE(label.HasRootReference());
    // Popped right after creation: later allocations are not charged to it by accident.
    EXPECT_FALSE(get_current_allocation_root_reference_internal() == label.rootReference);

    bool named = false;
    dynamic_array<MemoryProfiler::RootAllocationInfo> roots(kMemTempAlloc);
    MemoryProfiler::s_MemoryProfiler->GetRootAllocationInfos(roots);
    for (const MemoryProfiler::RootAllocationInfo& root : roots)
    {
        if (root.salt == label.rootReference.m_Salt &&
            root.rootReferenceIndex == label.rootReference.m_RootReferenceIndex)
            named = strcmp(root.areaName, "UnsafeUtility") == 0 && strcmp(root.objectName, "Malloc(Temp) Pool") == 0;
    }
    EXPECT_TRUE(named);

    // A thread's block-doubling allocator made now allocates its blocks under the label.
    AllocationRootWithSalt blockRoot = AllocationRootWithSalt::kNoRoot;
    std::thread thread(
        [&]
        {
            // The first allocation starts the first block, whose header holds the block's root.
            void* first = BlockDoublingLinearAllocator::GetOrCreate().Allocate(16, 16);
            blockRoot = get_root_reference(first, kMemUtility);
            BlockDoublingLinearAllocator::ThreadCleanup();
        });
    thread.join();
    EXPECT_TRUE(blockRoot == label.rootReference);

    DestroyScriptTempMallocLabel(nullptr);
    EXPECT_EQ(g_ScriptTempMallocLabel, nullptr);
    EXPECT_FALSE(GetScriptTempMallocLabel().HasRootReference());
}
} // namespace
