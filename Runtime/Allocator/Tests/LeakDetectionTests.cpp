// Leak detection of script-owned native memory: counts, per-allocation records with call stacks and
// the per-frame check of temporary job memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Testing/LogCapture.h"

using namespace NativeCollection;

namespace
{
// Fake addresses: leak detection never touches the memory it records.
const void* Address(uintptr_t index)
{
    return reinterpret_cast<const void*>(0x7f0000100000 + index * 64);
}

std::string LeakText(const char* category, const void* pointer)
{
    char text[128];
    snprintf(text, sizeof(text), "%s leak at address %p", category, pointer);
    return text;
}

std::string CountText(const char* category, int count)
{
    char text[256];
    snprintf(text, sizeof(text),
             "Leak Detected : %s allocates %d individual allocations. To find out more please enable "
             "'Jobs/LeakDetection/Full StackTraces' and reproduce the leak again.\n",
             category, count);
    return text;
}

void AdvanceFrames(int count)
{
    for (int i = 0; i < count; ++i)
        LeakDetection::FrameMaintenance(false);
}

class LeakDetectionTest : public testing::Test
{
protected:
    void TearDown() override { LeakDetection::SetMode(kNativeLeakDetectionDisabled); }

    static void Enable(NativeLeakDetectionMode mode)
    {
        LeakDetection::SetMode(kNativeLeakDetectionDisabled);
        LeakDetection::SetMode(mode);
    }
};

TEST(LeakDetectionWithoutDetector, RecordingNeedsTheDetectorThatSetModeCreates)
{
    // A fresh process: nothing has created the detector yet.
    EXPECT_EXIT(
        {
            const bool before = LeakDetection::Record(Address(1), kLeakCategoryMalloc, 0) == kLeakDetectionSuccess &&
                                LeakDetection::TableSize() == 0 &&
                                LeakDetection::GetMode() == kNativeLeakDetectionDisabled;
            LeakDetection::SetMode(kNativeLeakDetectionEnabled);
            const bool after = LeakDetection::TableSize() == 4096 &&
                               LeakDetection::Record(Address(1), kLeakCategoryMalloc, 0) == kLeakDetectionSuccess;
            exit(before && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LeakDetectionTest, DisabledModeRecordsNothing)
{
    Enable(kNativeLeakDetectionDisabled);
    EXPECT_EQ(LeakDetection::Record(nullptr, kLeakCategoryMalloc, 0), kLeakDetectionSuccess);
    EXPECT_EQ(LeakDetection::Record(Address(1), kLeakCategoryPersistent, 0), kLeakDetectionSuccess);
    LogCapture log;
    LeakDetection::SetMode(kNativeLeakDetectionEnabled);
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, BadArgumentsGetTheirCodes)
{
    struct Case
    {
        NativeLeakDetectionMode mode;
        const void* pointer;
        int32_t category;
        int32_t record;
        int32_t erase;
    };
    const Case cases[] = {
        {kNativeLeakDetectionEnabled, nullptr, kLeakCategoryMalloc, kLeakDetectionNullPointer,
         kLeakDetectionNullPointer},
        {kNativeLeakDetectionEnabledWithStackTrace, nullptr, kLeakCategoryMalloc, kLeakDetectionNullPointer,
         kLeakDetectionNullPointer},
        {kNativeLeakDetectionEnabled, Address(1), 9, kLeakDetectionInvalidCategory, kLeakDetectionInvalidCategory},
        {kNativeLeakDetectionEnabled, Address(1), -1, kLeakDetectionInvalidCategory, kLeakDetectionInvalidCategory},
        // The record would name its category through the name table.
        {kNativeLeakDetectionEnabledWithStackTrace, Address(1), 12, kLeakDetectionInvalidCategory,
         kLeakDetectionTableFullOrNotFound},
        // Nothing recorded under that pointer.
        {kNativeLeakDetectionEnabledWithStackTrace, Address(2), kLeakCategoryMalloc, kLeakDetectionSuccess,
         kLeakDetectionSuccess},
    };
    for (const Case& c : cases)
    {
        Enable(c.mode);
        EXPECT_EQ(LeakDetection::Record(c.pointer, static_cast<LeakCategory>(c.category), 0), c.record);
        EXPECT_EQ(LeakDetection::Erase(c.pointer, static_cast<LeakCategory>(c.category)), c.erase);
    }
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    EXPECT_EQ(LeakDetection::Erase(Address(3), kLeakCategoryMalloc), kLeakDetectionTableFullOrNotFound);
}

TEST_F(LeakDetectionTest, BalancedCountsReportNothing)
{
    Enable(kNativeLeakDetectionEnabled);
    for (uintptr_t i = 0; i < 1000; ++i)
        ASSERT_EQ(LeakDetection::Record(Address(i), kLeakCategoryPersistent, 0), kLeakDetectionSuccess);
    for (uintptr_t i = 0; i < 1000; ++i)
        ASSERT_EQ(LeakDetection::Erase(Address(i), kLeakCategoryPersistent), kLeakDetectionSuccess);
    LogCapture log;
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, CountedLeaksAreReportedOncePerCategory)
{
    Enable(kNativeLeakDetectionEnabled);
    // An erase never takes a count below 0.
    LeakDetection::Erase(Address(500), kLeakCategoryTempJob);
    for (uintptr_t i = 0; i < 3; ++i)
        LeakDetection::Record(Address(i), kLeakCategoryPersistent, 0);
    LeakDetection::Record(Address(7), kLeakCategoryTempJob, 0);
    LogCapture log;
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0); // no records in this mode
    EXPECT_EQ(log.Texts(LogType_Log), (std::vector<std::string>{CountText("TempJob", 1), CountText("Persistent", 3)}));
    log.Clear();
    LeakDetection::CheckForLeaks();
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, RecordedLeaksAreListedWithTheirCallStackAndForgotten)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    LeakDetection::Record(Address(1), kLeakCategoryPersistent, 0);
    LeakDetection::Record(Address(2), kLeakCategoryMalloc, 0);
    LeakDetection::Record(Address(3), kLeakCategoryMalloc, 0);
    LeakDetection::Erase(Address(3), kLeakCategoryMalloc);
    LogCapture log;
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 2);
    std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 2u);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0].rfind(LeakText("Malloc", Address(2)) + "\n", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind(LeakText("Persistent", Address(1)) + "\n", 0), 0u) << texts[1];
    // The call stack follows on the next lines.
    EXPECT_GT(texts[0].size(), LeakText("Malloc", Address(2)).size() + 2);
    log.Clear();
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, TempJobRecordIsReportedOnceFourFramesLater)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    LeakDetection::Record(Address(1), kLeakCategoryTempJob, 0);
    LeakDetection::Record(Address(2), kLeakCategoryTempJob, 0);
    LeakDetection::Record(Address(3), kLeakCategoryPersistent, 0);
    LeakDetection::Erase(Address(2), kLeakCategoryTempJob);
    LogCapture log;
    AdvanceFrames(3);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
    LeakDetection::Record(Address(4), kLeakCategoryTempJob, 0); // a later frame's record
    AdvanceFrames(1);
    std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(LeakText("TempJob", Address(1)) + "\n", 0), 0u) << texts[0];
    log.Clear();
    AdvanceFrames(2);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
    AdvanceFrames(1);
    texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(LeakText("TempJob", Address(4)) + "\n", 0), 0u) << texts[0];
    log.Clear();
    AdvanceFrames(12);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
    // Reported records stay until the leaks are checked or forgiven.
    EXPECT_EQ(LeakDetection::ForgiveLeaks(), 3);
}

TEST_F(LeakDetectionTest, ManyTempJobLeaksAreAllReportedAndTheTableGrows)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    const uint64_t size = LeakDetection::TableSize();
    const uintptr_t count = 2 * size / 3;
    for (uintptr_t i = 0; i < count - 1; ++i)
        ASSERT_EQ(LeakDetection::Record(Address(i), kLeakCategoryTempJob, 0), kLeakDetectionSuccess);
    LogCapture log;
    AdvanceFrames(1);
    EXPECT_EQ(LeakDetection::TableSize(), size);
    LeakDetection::Record(Address(count - 1), kLeakCategoryTempJob, 0);
    AdvanceFrames(1);
    EXPECT_EQ(LeakDetection::TableSize(), 2 * size);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
    AdvanceFrames(3);
    EXPECT_EQ(log.Count(LogType_Log), count);
}

TEST_F(LeakDetectionTest, NoFrameCheckOutsideStackTraceModeOrAtCleanup)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    LeakDetection::Record(Address(1), kLeakCategoryTempJob, 0);
    LogCapture log;
    for (int i = 0; i < 8; ++i)
        LeakDetection::FrameMaintenance(true);
    EXPECT_EQ(log.Count(LogType_Log), 0u);

    Enable(kNativeLeakDetectionEnabled);
    LeakDetection::Record(Address(1), kLeakCategoryTempJob, 0);
    AdvanceFrames(8);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, SwitchingModesKeepsCountsUntilDisabled)
{
    Enable(kNativeLeakDetectionEnabled);
    LeakDetection::Record(Address(1), kLeakCategoryNativeTest, 0);
    LeakDetection::SetMode(kNativeLeakDetectionEnabledWithStackTrace);
    EXPECT_EQ(LeakDetection::GetMode(), kNativeLeakDetectionEnabledWithStackTrace);
    {
        LogCapture log;
        LeakDetection::CheckForLeaks();
        EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{CountText("NativeTest", 1)});
    }

    LeakDetection::Record(Address(2), kLeakCategoryNativeTest, 0);
    LeakDetection::SetMode(kNativeLeakDetectionEnabled);
    LeakDetection::SetMode(static_cast<NativeLeakDetectionMode>(7)); // any other mode disables
    EXPECT_EQ(LeakDetection::GetMode(), kNativeLeakDetectionDisabled);
    LeakDetection::SetMode(kNativeLeakDetectionEnabledWithStackTrace);
    LogCapture log;
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
}

TEST_F(LeakDetectionTest, ForgivingForgetsRecordsUnlessDisabled)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    LeakDetection::Record(Address(1), kLeakCategoryMalloc, 0);
    LeakDetection::Record(Address(2), kLeakCategoryTempJob, 0);
    EXPECT_EQ(LeakDetection::ForgiveLeaks(), 2);
    LogCapture log;
    AdvanceFrames(4);
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
    EXPECT_EQ(log.Count(LogType_Log), 0u);
    LeakDetection::SetMode(kNativeLeakDetectionDisabled);
    EXPECT_EQ(LeakDetection::ForgiveLeaks(), 0);
}

TEST_F(LeakDetectionTest, DomainEventsCheckAndForgiveLeaks)
{
    Enable(kNativeLeakDetectionEnabledWithStackTrace);
    LeakDetection::Record(Address(1), kLeakCategoryMalloc, 0);
    {
        LogCapture log;
        GlobalCallbacks::Get().beforeDomainUnload.Invoke();
        ASSERT_EQ(log.Count(LogType_Log), 1u);
        EXPECT_EQ(log.Texts(LogType_Log)[0].rfind(LeakText("Malloc", Address(1)), 0), 0u);
    }
    LeakDetection::Record(Address(2), kLeakCategoryMalloc, 0);
    GlobalCallbacks::Get().initialDomainReloadingComplete.Invoke();
    LogCapture log;
    EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
}

TEST_F(LeakDetectionTest, ConcurrentRecordingBalancesOut)
{
    constexpr int kThreads = 8;
    constexpr uintptr_t kPerThread = 300;
    for (NativeLeakDetectionMode mode : {kNativeLeakDetectionEnabled, kNativeLeakDetectionEnabledWithStackTrace})
    {
        Enable(mode);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [t, &failures]
                {
                    const uintptr_t first = static_cast<uintptr_t>(t) * kPerThread;
                    for (uintptr_t i = first; i < first + kPerThread; ++i)
                        failures += LeakDetection::Record(Address(i), kLeakCategoryTempJob, 0) != 0;
                    for (uintptr_t i = first; i < first + kPerThread; ++i)
                        failures += LeakDetection::Erase(Address(i), kLeakCategoryTempJob) != 0;
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
        LogCapture log;
        AdvanceFrames(4);
        EXPECT_EQ(LeakDetection::CheckForLeaks(), 0);
        EXPECT_EQ(log.Count(LogType_Log), 0u);
    }
}

TEST(LeakDetectionCategory, ScriptAllocatorKindsMapToCategories)
{
    EXPECT_EQ(LeakDetection::AllocatorToLeakCategory(3), kLeakCategoryTempJob);
    EXPECT_EQ(LeakDetection::AllocatorToLeakCategory(4), kLeakCategoryPersistent);
    for (int32_t allocator : {0, 1, 2, 5, 99})
        EXPECT_EQ(LeakDetection::AllocatorToLeakCategory(allocator), kLeakCategoryMalloc);
}
} // namespace
