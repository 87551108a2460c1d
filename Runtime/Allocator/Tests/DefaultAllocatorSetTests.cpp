#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Argv.h"

// Stage 2 runs once per process, so each configuration is built in a child process that starts
// from the given command line and exits 0 when every check holds.
namespace
{
std::vector<const char*> s_Arguments;

void StartWithCommandLine(std::vector<const char*> arguments)
{
    s_Arguments = std::move(arguments);
    s_Arguments.insert(s_Arguments.begin(), "oxlen-test");
    s_Arguments.push_back(nullptr);
    const int argc = static_cast<int>(s_Arguments.size()) - 1;
    BootConfig::Init(s_Arguments.data(), argc);
    SetupArgv(argc, s_Arguments.data());
    MemoryManager::StaticInitialize();
}

int s_Failures = 0;

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        fprintf(stderr, "check failed: %s\n", what);
        ++s_Failures;
    }
}

void CheckAllocatorList(const std::vector<std::string>& expected)
{
    MemoryManager& manager = *GetMemoryManagerPtr();
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        names.push_back(manager.GetAllocatorAtIndex(i)->GetName());
    if (names != expected)
    {
        for (const std::string& name : names)
            fprintf(stderr, "listed: %s\n", name.c_str());
        Check(false, "allocator list");
    }
}

std::string AllocatorName(MemLabelIdentifier label)
{
    return GetMemoryManagerPtr()->GetAllocator(MemLabelId(label))->GetName();
}

[[noreturn]] void ExitWithResult()
{
    fflush(stderr);
    _Exit(s_Failures == 0 ? 0 : 1);
}

// Allocates and frees under a label and checks that the expected allocator served the block (the
// size is above what the bucket allocators in front of the heaps serve).
void CheckServes(MemLabelIdentifier label, const char* allocatorName)
{
    MemoryManager& manager = *GetMemoryManagerPtr();
    void* block = manager.Allocate(1024, 16, MemLabelId(label), kAllocateOptionNone, __FILE__, __LINE__);
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(block);
    Check(block != nullptr && owner != nullptr, allocatorName);
    if (owner != nullptr && std::string(owner->GetName()) != allocatorName)
    {
        fprintf(stderr, "label %d served by %s, expected %s\n", label, owner->GetName(), allocatorName);
        ++s_Failures;
    }
    manager.Deallocate(block, MemLabelId(label), __FILE__, __LINE__);
}
} // namespace

TEST(DefaultAllocatorSetDeathTest, DynamicHeapSetListsItsAllocatorsAndRoutesLabels)
{
    EXPECT_EXIT(
        {
            StartWithCommandLine({});
            CheckAllocatorList({"ALLOC_TEMP_TLS", "ALLOC_MEMORYPROFILER", "ALLOC_DEFAULT", "ALLOC_TEMP_JOB_1_FRAME",
                                "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES (JobTemp)",
                                "ALLOC_TEMP_JOB_ASYNC (Background)", "IOS new_delete", "ALLOC_GFX",
                                "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER"});
            Check(AllocatorName(kMemThreadId) == "ALLOC_DEFAULT_THREAD", "label 14");
            Check(AllocatorName(kMemGfxThreadId) == "ALLOC_GFX_THREAD", "label 29");
            Check(AllocatorName(kMemTempJobAllocId) == "ALLOC_TEMP_JOB_4_FRAMES (JobTemp)", "label 2");
            Check(AllocatorName(kMemTempJobAsyncId) == "ALLOC_TEMP_JOB_ASYNC (Background)", "label 7");
            Check(AllocatorName(kMemFileId) == "ALLOC_CACHEOBJECTS", "label 60");
            Check(AllocatorName(kMemTypeTreeId) == "ALLOC_TYPETREE", "label 83");
            Check(GetMemoryManagerPtr()->GetAllocator(kMemBootstrap) == GetMemoryManagerPtr()->GetSystemAllocator(),
                  "label 154");
            MemoryManager& manager = *GetMemoryManagerPtr();
            Check(manager.GetCorrespondingThreadLabel(kMemDefault).identifier == kMemThreadId, "thread label");
            Check(manager.GetCorrespondingThreadLabel(kMemTexture).identifier == kMemGfxThreadId, "gfx thread label");
            Check(manager.GetFallbackLabel(kMemTempJob1Frame).identifier == kMemTempOverflowId, "label 3 fallback");
            Check(manager.GetFallbackLabel(kMemTempBackgroundJobAlloc).identifier == kMemTempOverflowId,
                  "label 6 fallback");
            CheckServes(kMemDefaultId, "ALLOC_DEFAULT");
            CheckServes(kMemTextureId, "ALLOC_GFX");
            CheckServes(kMemProfilerId, "ALLOC_PROFILER");
            CheckServes(kMemTempJob1FrameId, "ALLOC_TEMP_JOB_1_FRAME");
            CheckServes(kMemBootstrapId, "IOS new_delete");
            ExitWithResult();
        },
        testing::ExitedWithCode(0), "");
}

TEST(DefaultAllocatorSetDeathTest, SystemAllocatorFlagBuildsTheSystemHeapSet)
{
    for (const char* argument : {"-systemallocator", "-diag-force-system-allocator"})
    {
        EXPECT_EXIT(
            {
                StartWithCommandLine({argument});
                CheckAllocatorList({"ALLOC_TEMP_TLS", "ALLOC_MEMORYPROFILER", "ALLOC_DEFAULT", "ALLOC_TEMP_JOB_1_FRAME",
                                    "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES (JobTemp)",
                                    "ALLOC_TEMP_JOB_ASYNC (Background)", "IOS new_delete", "ALLOC_GFX",
                                    "ALLOC_PROFILER"});
                Check(AllocatorName(kMemGfxThreadId) == "ALLOC_DEFAULT", "label 29");
                Check(AllocatorName(kMemThreadId) == "ALLOC_DEFAULT", "label 14");
                Check(AllocatorName(kMemTypeTreeId) == "ALLOC_DEFAULT", "label 83");
                Check(GetMemoryManagerPtr()->GetCorrespondingThreadLabel(kMemDefault).identifier == kMemDefaultId,
                      "no thread label");
                CheckServes(kMemDefaultId, "ALLOC_DEFAULT");
                CheckServes(kMemTextureId, "ALLOC_GFX");
                ExitWithResult();
            },
            testing::ExitedWithCode(0), "")
            << argument;
    }
}

TEST(DefaultAllocatorSetDeathTest, DebugAllocatorServesEveryBuiltInLabel)
{
    EXPECT_EXIT(
        {
            StartWithCommandLine({"-debugallocator", "1"});
            CheckAllocatorList({"ALLOC_DEBUG", "ALLOC_TEMP_TLS"});
            MemoryManager& manager = *GetMemoryManagerPtr();
            auto* debug = static_cast<DebugAllocator*>(manager.GetAllocatorAtIndex(0));
            Check(debug->GetProtectionMode() == DebugAllocator::WriteProtection, "protection mode from the value");
            for (int label = 0; label < kMemLabelCount; ++label)
                Check(manager.GetAllocator(MemLabelId(static_cast<MemLabelIdentifier>(label))) == debug, "label");
            CheckServes(kMemDefaultId, "ALLOC_DEBUG");
            CheckServes(kMemTempAllocId, "ALLOC_DEBUG");
            ExitWithResult();
        },
        testing::ExitedWithCode(0), "");
}

TEST(DefaultAllocatorSetDeathTest, DebugAllocatorValueOtherThan0To2IsReportedAndTheSwitchUsed)
{
    for (const char* value : {"7", "12", "1x", "-1"})
    {
        EXPECT_EXIT(
            {
                LogCapture log;
                const std::string error = std::string("Command-line option '-debugallocator' refused the value '") +
                                          value + "' (expected 0, 1 or 2); it is ignored\n";
                StartWithCommandLine({"-debugallocator", value});
                MemoryManager& manager = *GetMemoryManagerPtr();
                Check(static_cast<DebugAllocator*>(manager.GetAllocatorAtIndex(0))->GetProtectionMode() ==
                          DebugAllocator::ReadWriteProtection,
                      "protection mode from the switch");
                Check(log.Texts(LogType_Error) == std::vector<std::string>{error}, "the refusal logged once");
                ExitWithResult();
            },
            testing::ExitedWithCode(0), "")
            << value;
    }
}

TEST(DefaultAllocatorSetDeathTest, DebugAllocatorSwitchUsesTheProtectionModeSwitch)
{
    EXPECT_EXIT(
        {
            StartWithCommandLine(
                {"-diag-force-debug-allocator", "-diag-debug-allocator-protection-mode", "noprotection"});
            MemoryManager& manager = *GetMemoryManagerPtr();
            Check(std::string(manager.GetAllocatorAtIndex(0)->GetName()) == "ALLOC_DEBUG", "debug allocator first");
            Check(static_cast<DebugAllocator*>(manager.GetAllocatorAtIndex(0))->GetProtectionMode() ==
                      DebugAllocator::NoProtection,
                  "protection mode from the switch");
            ExitWithResult();
        },
        testing::ExitedWithCode(0), "");
}

TEST(DefaultAllocatorSetDeathTest, ZeroJobBlockSizesWarnAndLeaveTheLabelsOnTheDefaultAllocator)
{
    EXPECT_EXIT(
        {
            LogCapture log;
            log.Expect(LogType_Warning, "memorysetup-job-temp-allocator-block-size have been set to size 0, "
                                        "disabeling fast job allocators. This can have severe performance impact");
            log.Expect(LogType_Warning,
                       "memorysetup-job-temp-allocator-block-size-background have been set to size 0, disabeling "
                       "fast job allocators for background jobs. This can have severe performance impact");
            StartWithCommandLine({"-memorysetup-job-temp-allocator-block-size", "0",
                                  "-memorysetup-job-temp-allocator-block-size-background", "0"});
            MemoryManager& manager = *GetMemoryManagerPtr();
            for (MemLabelIdentifier label : {kMemTempJobAllocId, kMemTempJob1FrameId, kMemTempJob2FrameId,
                                             kMemTempJob4FrameId, kMemTempBackgroundJobAllocId, kMemTempJobAsyncId})
            {
                Check(AllocatorName(label) == "ALLOC_DEFAULT", "job label on ALLOC_DEFAULT");
                Check(manager.GetFallbackLabel(MemLabelId(label)).identifier == kMemInvalidLabelId, "no fallback");
            }
            CheckAllocatorList({"ALLOC_TEMP_TLS", "ALLOC_MEMORYPROFILER", "ALLOC_DEFAULT", "IOS new_delete",
                                "ALLOC_GFX", "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER"});
            CheckServes(kMemTempJob1FrameId, "ALLOC_DEFAULT");
            ExitWithResult();
        },
        testing::ExitedWithCode(0), "");
}

TEST(DefaultAllocatorSetDeathTest, ConfigurationIsPrintedWithTheBootOptions)
{
    EXPECT_EXIT(
        {
            LogCapture log;
            StartWithCommandLine({"-memorysetup-cache-allocator-block-size", "0"});
            const std::vector<LogCapture::Entry> entries = log.Entries();
            bool header = false;
            bool cache = false;
            bool bucket = false;
            for (const LogCapture::Entry& entry : entries)
            {
                header |= entry.text == "[OxlenMemory] Configuration Parameters - Can be set up in boot.config\n";
                cache |= entry.text == "    \"memorysetup-cache-allocator-block-size=0\"\n";
                bucket |= entry.text == "    \"memorysetup-bucket-allocator-block-size=4194304\"\n";
            }
            Check(header && cache && bucket, "configuration lines");
            Check(AllocatorName(kMemFileId) == "ALLOC_DEFAULT", "no cache allocator");
            ExitWithResult();
        },
        testing::ExitedWithCode(0), "");
}
