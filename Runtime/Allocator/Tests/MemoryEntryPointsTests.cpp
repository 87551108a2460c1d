#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
void ExpectLabelCountsAllocation(MemoryManager& manager, const MemLabelId& label)
{
    const size_t bytesBefore = manager.GetAllocatedMemory(label);
    const size_t countBefore = manager.GetAllocCount(label);
    void* block = malloc_internal(1000, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(manager.GetAllocatedMemory(label), bytesBefore + 1000);
    EXPECT_EQ(manager.GetAllocCount(label), countBefore + 1);
    free_alloc_internal(block, label, __FILE__, __LINE__);
    EXPECT_EQ(manager.GetAllocatedMemory(label), bytesBefore);
    EXPECT_EQ(manager.GetAllocCount(label), countBefore);
}

// Tests of the state before engine start run in a child process of their own: earlier tests of this
// executable have made the manager ready, and nothing takes it back to its lazy state.
void ExpectPassesBeforeEngineStart(void (*body)())
{
    EXPECT_EXIT(
        {
            body();
            exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace

TEST(MemoryEntryPoints, AllocationBeforeEngineStartIsCountedAndReleased)
{
    ExpectPassesBeforeEngineStart([] {
        MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
        ASSERT_FALSE(manager->IsReady());
        ExpectLabelCountsAllocation(*manager, kMemString);
    });
}

TEST_F(ReadyMemoryManager, AllocationUnderLabelIsCountedAndReleased)
{
    for (const MemLabelId& label : {kMemDefault, kMemString, kMemTexture, kMemProfiler, kMemBootstrap})
    {
        SCOPED_TRACE(MemoryManager::GetMemcatName(label));
        ExpectLabelCountsAllocation(*manager, label);
    }
}

TEST_F(ReadyMemoryManager, TemporaryLabelsAreNotCounted)
{
    void* block = malloc_internal(512, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(manager->GetAllocCount(kMemTempAlloc), 0u);
    free_alloc_internal(block, kMemTempAlloc, __FILE__, __LINE__);
}

TEST_F(ReadyMemoryManager, ZeroSizeGivesUsableBlock)
{
    void* block = malloc_internal(0, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    *static_cast<char*>(block) = 1;
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);

#if !defined(OXLEN_ASAN) // the sanitizer's operator new takes precedence over the engine's
    char* object = new char[0];
    ASSERT_NE(object, nullptr);
    memset(object, 0xCD, 4); // operator new of 0 bytes gives at least 4
    delete[] object;
#endif
}

TEST(MemoryEntryPoints, ZeroSizeGivesUsableBlockBeforeEngineStart)
{
    void* block = malloc_internal(0, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    *static_cast<char*>(block) = 1;
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);
}

TEST_F(ReadyMemoryManager, AlignmentsAreHonoured)
{
    struct Case
    {
        size_t requested;
        size_t guaranteed;
    };
    const Case cases[] = {{1, 16}, {8, 16}, {16, 16}, {24, 32}, {48, 16}, {64, 64}, {128, 128}, {4096, 4096}};
    for (const MemLabelId& label : {kMemDefault, kMemNewDelete, kMemBootstrap, kMemTempAlloc})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << MemoryManager::GetMemcatName(label) << " alignment " << c.requested);
            void* block = malloc_internal(100, c.requested, label, kAllocateOptionNone, __FILE__, __LINE__);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.guaranteed, 0u);
            void* grown = realloc_internal(block, 5000, c.requested, label, kAllocateOptionNone, __FILE__, __LINE__);
            ASSERT_NE(grown, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % c.guaranteed, 0u);
            free_alloc_internal(grown, label, __FILE__, __LINE__);
        }
    }
}

TEST_F(ReadyMemoryManager, CallocFillsWithZeroAndRefusesOverflow)
{
    unsigned char* block =
        static_cast<unsigned char*>(calloc_internal(37, 11, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 37 * 11; ++i)
        ASSERT_EQ(block[i], 0) << i;
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);

    LogCapture log;
    log.Expect(LogType_Error, "overflow");
    EXPECT_EQ(calloc_internal(SIZE_MAX / 2, 3, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__), nullptr);
}

TEST_F(ReadyMemoryManager, FreeOfNullDoesNothing)
{
    LogCapture log;
    free_alloc_internal(nullptr, kMemDefault, __FILE__, __LINE__);
    free_alloc_internal(nullptr, kMemTempAlloc, __FILE__, __LINE__);
    delete static_cast<int*>(nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ReadyMemoryManager, UnknownLabelsAreRefusedWithAnError)
{
    struct Case
    {
        int identifier;
        const char* message;
    };
    const Case cases[] = {
        {-3, "unknown memory label -3"},
        {5000, "unknown memory label 5000"},
        {kMemFirstCustomLabel + 7, "has no allocator"}, // a custom label nobody added
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        const MemLabelId label(static_cast<MemLabelIdentifier>(c.identifier));
        EXPECT_EQ(malloc_internal(16, 16, label, kAllocateOptionNone, __FILE__, __LINE__), nullptr);
    }
}

TEST_F(ReadyMemoryManager, FreeOfForeignPointerIsReportedAndLeftAlone)
{
    alignas(16) char onTheStack[64] = {};
    LogCapture log;
    log.Expect(LogType_Error, "no allocator owns");
    free_alloc_internal(onTheStack + 16, kMemDefault, __FILE__, __LINE__);
    free_alloc_internal(onTheStack + 16, kMemTempAlloc, __FILE__, __LINE__);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
}

TEST_F(ReadyMemoryManager, OutOfMemoryWithReturnNullOptionIsSilent)
{
    LogCapture log;
    EXPECT_EQ(
        malloc_internal(size_t(1) << 46, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__),
        nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ReadyMemoryManager, OutOfMemoryIsFatalWithReport)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to the console: let the death test see it
            (void)malloc_internal(size_t(1) << 46, 16, kMemDefault, kAllocateOptionNone, "OutOfMemoryTest.cpp", 77);
        },
        testing::KilledBySignal(SIGTRAP),
        "Could not allocate memory: System out of memory!\nTrying to allocate: 70368744177664B with 16 alignment. "
        "MemoryLabel: Default\nAllocation happened at: Line:77 in OutOfMemoryTest.cpp\nMemory overview\n\n"
        "\\[ ALLOC_TEMP_TLS \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n"
        "\\[ ALLOC_MEMORYPROFILER \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n"
        "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n");
}

TEST(MemoryEntryPoints, AllocationWorksAfterManagerShutdown)
{
    EXPECT_EXIT(
        {
            MemoryManager::StaticInitialize();
            // The system allocator outlives the allocator set: its blocks can be freed after shutdown.
            void* early = malloc_internal(64, 16, kMemBootstrap, kAllocateOptionNone, __FILE__, __LINE__);
            MemoryManager::StaticDestroy();
            if (GetMemoryManagerPtr()->IsReady())
                exit(1);
            free_alloc_internal(early, kMemString, __FILE__, __LINE__);
            if (GetMemoryManagerPtr()->GetSystemAllocator()->Contains(early))
                exit(2);
            for (const MemLabelId& label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTexture})
            {
                void* block = malloc_internal(100, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
                block = realloc_internal(block, 10000, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
                free_alloc_internal(block, label, __FILE__, __LINE__);
            }
            int* object = new int(5);
            delete object;
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ReadyMemoryManager, BlocksFromBeforeEngineStartCanBeFreedAfterIt)
{
    EXPECT_EXIT(
        {
            MemoryManager::InitializeMemoryLazily();
            void* early = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            int* object = new int(3);
            MemoryManager::StaticInitialize();
            early = realloc_internal(early, 128, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            free_alloc_internal(early, kMemDefault, __FILE__, __LINE__);
            delete object;
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryEntryPoints, LabelsWithoutProfilerKeepNoRoot)
{
    ExpectPassesBeforeEngineStart([] {
        EXPECT_EQ(SetCurrentMemoryOwner(kMemTempAlloc).identifier, kMemTempAllocId);
        EXPECT_TRUE(SetCurrentMemoryOwner(kMemString).rootReference.IsEmpty());
        EXPECT_FALSE(push_allocation_root(kMemString, true));
        EXPECT_TRUE(get_current_allocation_root_reference_internal().IsEmpty());

        const MemLabelId destroyed = DestroyMemLabel(kMemStringId);
        EXPECT_EQ(destroyed.identifier, kMemStringId);
        EXPECT_TRUE(destroyed.rootReference.IsEmpty());
    });
}

// Before engine start the system heap serves every label, and its blocks have nothing in front.
TEST(MemoryEntryPoints, LabelsCreatedForABlockWithoutProfilerHeaderHaveNoRoot)
{
    ExpectPassesBeforeEngineStart([] {
        ASSERT_FALSE(MemoryManager::InitializeMemoryLazily()->IsReady());
        void* block = malloc_internal(64, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__);
        const MemLabelId created = CreateMemLabel(kMemStringId, block);
        EXPECT_EQ(created.identifier, kMemStringId);
        EXPECT_TRUE(created.rootReference.IsEmpty());
        free_alloc_internal(block, kMemString, __FILE__, __LINE__);
    });
}

TEST_F(ReadyMemoryManager, LabelsCreatedForARootBlockTakeItsRoot)
{
    void* block = malloc_internal(64, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__);
    const AllocationRootWithSalt root = assign_allocation_root(block, 64, kMemString, "Test", "Root");
    ASSERT_FALSE(root.IsEmpty());
    const MemLabelId created = CreateMemLabel(kMemDefaultId, block);
    EXPECT_EQ(created.identifier, kMemDefaultId);
    EXPECT_EQ(created.rootReference, root);
    free_alloc_internal(block, kMemString, __FILE__, __LINE__);
}

TEST(MemoryEntryPoints, LabelNames)
{
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemDefault), "Default");
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemTempOverflow), "TempOverflow");
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemPhysicalGPUMemory), "PhysicalGPUMemory");
    EXPECT_STREQ(MemoryManager::GetMemcatName(MemLabelId(static_cast<MemLabelIdentifier>(170))), "Custom");
}
