#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class MemoryProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        profiler = MemoryProfiler::s_MemoryProfiler;
        ASSERT_NE(profiler, nullptr);
    }

    // Accumulated bytes of a root, 0 when it is not live.
    uint64_t RootSize(AllocationRootWithSalt root)
    {
        dynamic_array<MemoryProfiler::RootAllocationInfo> infos(kMemTempAlloc);
        profiler->GetRootAllocationInfos(infos);
        for (const auto& info : infos)
        {
            if (info.index == root.m_RootReferenceIndex && info.salt == root.m_Salt)
                return info.accumulatedSize;
        }
        return 0;
    }

    void* Allocate(const MemLabelId& label, size_t size)
    {
        return malloc_internal(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    }

    MemoryProfiler* profiler = nullptr;
};
} // namespace

TEST_F(MemoryProfilerTest, MemoryAllocatedInsideRootScopeIsChargedAndReleased)
{
    void* owner = Allocate(kMemDefault, 64);
    const AllocationRootWithSalt root = assign_allocation_root(owner, 64, kMemDefault, "Tests", "Owner");
    ASSERT_FALSE(root.IsEmpty());
    EXPECT_EQ(RootSize(root), 64u);

    ASSERT_TRUE(push_allocation_root(MemLabelId(kMemDefaultId, root), true));
    EXPECT_EQ(get_current_allocation_root_reference_internal(), root);
    // A container takes its owner at construction, so its later reallocations stay with it.
    const MemLabelId owned = SetCurrentMemoryOwner(kMemString);
    void* child = Allocate(kMemString, 100);
    void* temporary = Allocate(kMemTempAlloc, 50);
    pop_allocation_root();
    EXPECT_TRUE(get_current_allocation_root_reference_internal().IsEmpty());
    EXPECT_EQ(RootSize(root), 164u);
    EXPECT_EQ(get_root_reference(child, kMemString), root);

    void* grown = realloc_internal(child, 300, 16, owned, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(RootSize(root), 364u);
    free_alloc_internal(grown, owned, __FILE__, __LINE__);
    free_alloc_internal(temporary, kMemTempAlloc, __FILE__, __LINE__);
    EXPECT_EQ(RootSize(root), 64u);
    free_alloc_internal(owner, kMemDefault, __FILE__, __LINE__);
    EXPECT_EQ(RootSize(root), 0u);
}

TEST_F(MemoryProfilerTest, StaleSaltIsIgnored)
{
    void* first = Allocate(kMemDefault, 32);
    const AllocationRootWithSalt stale = assign_allocation_root(first, 32, kMemDefault, "Tests", nullptr);
    free_alloc_internal(first, kMemDefault, __FILE__, __LINE__);

    void* second = Allocate(kMemDefault, 32);
    const AllocationRootWithSalt fresh = assign_allocation_root(second, 32, kMemDefault, "Tests", nullptr);
    ASSERT_EQ(fresh.m_RootReferenceIndex, stale.m_RootReferenceIndex); // the record was reused
    ASSERT_NE(fresh.m_Salt, stale.m_Salt);

    void* block = Allocate(MemLabelId(kMemStringId, stale), 40);
    EXPECT_TRUE(get_root_reference(block, kMemString).IsEmpty());
    retain_root_reference(stale);
    release_root_reference(stale);
    EXPECT_EQ(RootSize(fresh), 32u);
    free_alloc_internal(block, kMemString, __FILE__, __LINE__);
    free_alloc_internal(second, kMemDefault, __FILE__, __LINE__);
}

TEST_F(MemoryProfilerTest, SetCurrentMemoryOwnerInsideAndOutsideAScope)
{
    void* owner = Allocate(kMemDefault, 16);
    const AllocationRootWithSalt root = assign_allocation_root(owner, 16, kMemDefault, "Tests", "Scope");

    EXPECT_TRUE(SetCurrentMemoryOwner(kMemString).rootReference.IsEmpty());
    ASSERT_TRUE(push_allocation_root(MemLabelId(kMemDefaultId, root), true));
    const MemLabelId inside = SetCurrentMemoryOwner(kMemString);
    EXPECT_EQ(inside.identifier, kMemStringId);
    EXPECT_EQ(inside.rootReference, root);
    EXPECT_TRUE(SetCurrentMemoryOwner(kMemTempAlloc).rootReference.IsEmpty());
    const AllocationRootWithSalt other{5, 6};
    EXPECT_EQ(SetCurrentMemoryOwner(MemLabelId(kMemStringId, other)).rootReference, other);
    pop_allocation_root();
    free_alloc_internal(owner, kMemDefault, __FILE__, __LINE__);
}

TEST_F(MemoryProfilerTest, RootStackPushesOnceWithoutForceAndKeepsItsBottom)
{
    void* owner = Allocate(kMemDefault, 16);
    const MemLabelId label(kMemDefaultId, assign_allocation_root(owner, 16, kMemDefault, "Tests", nullptr));
    EXPECT_TRUE(push_allocation_root(label, false));
    EXPECT_FALSE(push_allocation_root(label, false));
    EXPECT_TRUE(push_allocation_root(label, true));
    pop_allocation_root();
    pop_allocation_root();
    pop_allocation_root(); // the bottom stays
    EXPECT_TRUE(get_current_allocation_root_reference_internal().IsEmpty());

    for (int i = 0; i < 100; ++i) // grows past its first capacity
        ASSERT_TRUE(push_allocation_root(label, true));
    for (int i = 0; i < 100; ++i)
        pop_allocation_root();
    EXPECT_TRUE(get_current_allocation_root_reference_internal().IsEmpty());

    std::thread worker(
        [&]
        {
            // A thread without a stack gets none for a push of no root.
            EXPECT_FALSE(push_allocation_root(kMemString, true));
            EXPECT_TRUE(push_allocation_root(label, false));
            void* block = malloc_internal(24, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__);
            EXPECT_EQ(get_root_reference(block, kMemString), label.rootReference);
            free_alloc_internal(block, kMemString, __FILE__, __LINE__);
            pop_allocation_root();
            MemoryProfiler::s_MemoryProfiler->ThreadCleanup();
        });
    worker.join();
    free_alloc_internal(owner, kMemDefault, __FILE__, __LINE__);
}

TEST_F(MemoryProfilerTest, TransferBetweenRootsOfOneLabel)
{
    void* a = Allocate(kMemDefault, 16);
    void* b = Allocate(kMemDefault, 16);
    const AllocationRootWithSalt rootA = assign_allocation_root(a, 16, kMemDefault, "Tests", "A");
    const AllocationRootWithSalt rootB = assign_allocation_root(b, 16, kMemDefault, "Tests", "B");
    void* block = Allocate(MemLabelId(kMemStringId, rootA), 200);
    EXPECT_EQ(RootSize(rootA), 216u);
    EXPECT_TRUE(try_to_transfer_between_label(block, MemLabelId(kMemStringId, rootA), MemLabelId(kMemStringId, rootB),
                                              200, 16, kAllocateOptionNone, __FILE__, __LINE__));
    EXPECT_EQ(RootSize(rootA), 16u);
    EXPECT_EQ(RootSize(rootB), 216u);
    free_alloc_internal(block, kMemString, __FILE__, __LINE__);
    free_alloc_internal(a, kMemDefault, __FILE__, __LINE__);
    free_alloc_internal(b, kMemDefault, __FILE__, __LINE__);
}

TEST_F(MemoryProfilerTest, RootNewChargesTheConstructorsAllocations)
{
    struct Holder
    {
        Holder() : data(malloc_internal(500, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__)) {}
        ~Holder() { free_alloc_internal(data, kMemString, __FILE__, __LINE__); }
        void* data;
    };
    Holder* holder = OXLEN_NEW_AUTOLABEL(Holder, kMemDefault, "Tests", "Holder");
    EXPECT_TRUE(get_current_allocation_root_reference_internal().IsEmpty()); // popped after construction
    const AllocationRootWithSalt root = get_root_reference(holder, kMemDefault);
    EXPECT_EQ(get_root_reference(holder->data, kMemString), root);
    EXPECT_EQ(RootSize(root), sizeof(Holder) + 500);
    OXLEN_DELETE(holder, kMemDefault);
    EXPECT_EQ(RootSize(root), 0u);
}

TEST_F(MemoryProfilerTest, ExternalGraphicsAllocationsFollowTheirResources)
{
    const uint64_t before = MemoryProfiler::s_ExternalGfxAllocationsSize;
    int native = 0;
    profiler->RegisterExternalGfxAllocationWithGfxResource(&native, 100, 7);
    profiler->RegisterExternalGfxAllocationWithGfxResource(&native, 50, 7);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(7), 150u);
    EXPECT_EQ(MemoryProfiler::s_ExternalGfxAllocationsSize, before + 150);

    profiler->MoveExternalGfxAllocation(&native, 8);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(7), 0u);
    EXPECT_EQ(profiler->GetRelatedIDMemorySize(8), 150u);
    EXPECT_EQ(MemoryProfiler::s_ExternalGfxAllocationsSize, before + 150);

    profiler->RegisterGfxResourceWithRoot(8, MemLabelId(kMemTextureId, AllocationRootWithSalt{1, 2}));
    EXPECT_EQ(profiler->UnregisterExternalGfxAllocation(&native), 150u);
    EXPECT_EQ(profiler->UnregisterExternalGfxAllocation(&native), 0u);
    EXPECT_EQ(MemoryProfiler::s_ExternalGfxAllocationsSize, before);

    dynamic_array<MemoryProfiler::GfxResourceRootInfo> resources(kMemTempAlloc);
    profiler->GetGfxResourceInfo(resources);
    ASSERT_EQ(resources.size(), 1u); // resource 8 keeps its root; resource 7 is gone
    EXPECT_EQ(resources[0].gfxResourceId, 8u);
    EXPECT_EQ(resources[0].relatedSize, 0u);
    EXPECT_EQ(profiler->GetGfxResourceRootInfoForRoot(MemLabelId(kMemTextureId, AllocationRootWithSalt{1, 2})).size(),
              1u);
    profiler->UnregisterGfxResource(8);
    profiler->GetGfxResourceInfo(resources);
    EXPECT_TRUE(resources.empty());
}

TEST_F(MemoryProfilerTest, ConcurrentGraphicsRegistrationsStayConsistent)
{
    const uint64_t before = MemoryProfiler::s_ExternalGfxAllocationsSize;
    static char natives[4][500];
    std::thread threads[4];
    for (int t = 0; t < 4; ++t)
    {
        threads[t] = std::thread(
            [t]
            {
                for (int round = 0; round < 3; ++round)
                {
                    for (int i = 0; i < 500; ++i)
                        profiler_register_external_gfx_allocation(&natives[t][i], 10, 1000 + t * 10 + i % 10);
                    for (int i = 0; i < 500; ++i)
                        profiler_move_external_gfx_allocation(&natives[t][i], 2000 + t);
                    for (int i = 0; i < 500; ++i)
                        profiler_unregister_external_gfx_allocation(&natives[t][i]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(MemoryProfiler::s_ExternalGfxAllocationsSize, before);
    dynamic_array<MemoryProfiler::GfxResourceRootInfo> resources(kMemTempAlloc);
    profiler->GetGfxResourceInfo(resources);
    EXPECT_TRUE(resources.empty());
}

TEST_F(MemoryProfilerTest, LeakReportListsTheLabelsStillHoldingMemory)
{
    void* block = Allocate(kMemTexture, 1000);
    LogCapture log;
    profiler->ReportAllocatedMemory();
    const std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("{\"kind\":\"MemoryLeaks\",\"allocatedMemory\":", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("\"Texture\":1000"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("\"TempAlloc\""), std::string::npos);
    free_alloc_internal(block, kMemTexture, __FILE__, __LINE__);
}
