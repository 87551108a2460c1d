#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The main-thread fallback for the test's duration (the runtime's initialise list is not run here).
class ManagedTempMemScopeTest : public testing::Test
{
protected:
    void SetUp() override { ManagedTempMemScope::CreateMainThreadFallback(nullptr); }
    void TearDown() override { ManagedTempMemScope::DestroyMainThreadFallback(nullptr); }
};

TEST_F(ManagedTempMemScopeTest, InnerScopeMemoryIsReclaimedWhileOuterMemoryStays)
{
    ManagedTempMemScope outer(false);
    char* kept = static_cast<char*>(ManagedTempMemScope::Allocate(64, 16));
    ASSERT_NE(kept, nullptr);
    memset(kept, 0x5A, 64);
    const size_t usedByOuter = outer.GetAllocator().GetBytesUsed();
    void* inner = nullptr;
    {
        ManagedTempMemScope scope(false);
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &scope);
        inner = ManagedTempMemScope::Allocate(4096, 64);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(inner) % 64, 0u);
        EXPECT_GT(outer.GetAllocator().GetBytesUsed(), usedByOuter);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    EXPECT_EQ(outer.GetAllocator().GetBytesUsed(), usedByOuter);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(kept[i], 0x5A);
    // The inner block is free again: the next allocation reuses it.
    EXPECT_EQ(ManagedTempMemScope::Allocate(4096, 64), inner);
}

TEST_F(ManagedTempMemScopeTest, ScopesOnSeveralThreadsKeepTheirOwnMemory)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                // Off the main thread nothing is allocated outside scopes.
                if (ManagedTempMemScope::Allocate(16, 16) != nullptr)
                    ++failures[t];
                for (int round = 0; round < 50; ++round)
                {
                    ManagedTempMemScope outer(false);
                    int* value = static_cast<int*>(ManagedTempMemScope::Allocate(sizeof(int), 16));
                    *value = t * 1000 + round;
                    {
                        ManagedTempMemScope inner(false);
                        memset(ManagedTempMemScope::Allocate(1024, 16), 0xFF, 1024);
                    }
                    if (*value != t * 1000 + round)
                        ++failures[t];
                }
                if (ManagedTempMemScope::GetCurrent() != nullptr)
                    ++failures[t];
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST_F(ManagedTempMemScopeTest, FlushingScopeEmptiesTheFallback)
{
    ASSERT_NE(ManagedTempMemScope::GetMainThreadFallback(), nullptr);
    {
        ManagedTempMemScope flushing(true);
    }
    void* first = ManagedTempMemScope::Allocate(256, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(ManagedTempMemScope::Allocate(256, 16), first);
    {
        ManagedTempMemScope flushing(true);
    }
    // The allocator starts from empty again.
    EXPECT_EQ(ManagedTempMemScope::Allocate(256, 16), first);
}

TEST_F(ManagedTempMemScopeTest, FlushingScopeInsideAnOpenScopeLeavesItsMemoryAlone)
{
    LogCapture log;
    ManagedTempMemScope outer(false);
    void* kept = ManagedTempMemScope::Allocate(256, 16);
    {
        ManagedTempMemScope flushing(true);
        EXPECT_NE(ManagedTempMemScope::Allocate(256, 16), kept);
    }
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}
} // namespace
