// Stage 2: the real allocator set, built at engine start from the "memorysetup-" boot options,
// the diagnostic switches and the command line.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryManagerStaticArea.h"
#include "Runtime/Allocator/MemorySetup.h"
#include "Runtime/Allocator/OxlenDefaultAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/Utilities/StringParsing.h"

namespace
{
using DualThreadHeap = DualThreadAllocator<DynamicHeapAllocator>;

constexpr int kJobTempAllocatorMaxBlocks = 64;
constexpr size_t kLowMemoryLimitMB = 2048;

size_t GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<size_t>(pages) / 1024 * static_cast<size_t>(pageSize) / 1024;
}

// Heap sizes are 32-bit; larger option values are clamped by the heap to its maximum pool size.
uint32_t HeapBlockSize(unsigned long long value)
{
    return value > DynamicHeapAllocator::kMaxPoolSize ? DynamicHeapAllocator::kMaxPoolSize
                                                      : static_cast<uint32_t>(value);
}

ThreadsafeLinearAllocatorStorage s_JobTempStorage[4];
} // namespace

void MemoryManager::StaticInitialize()
{
    MemoryManager* manager = g_MemoryManager ? g_MemoryManager : InitializeMemoryLazily();
    if (manager->m_StaticallyInitialized)
        return;
    manager->InitializeInitialAllocators();
    if (!manager->m_DebugAllocatorInUse)
        manager->InitializeDefaultAllocators();
    manager->m_StaticallyInitialized = true;
    manager->m_Ready = true;
    const unsigned long long mainTempSize = memorysetup::gTempAllocatorSizeMain[0];
    if (mainTempSize != 0 && !manager->m_DebugAllocatorInUse)
        manager->m_TempAllocator->ThreadInitialize(static_cast<size_t>(mainTempSize), "ALLOC_TEMP_MAIN_THREAD");
}

void MemoryManager::InitializeInitialAllocators()
{
    if (m_TempAllocator != nullptr)
        return;
    if (gDiagForceDebugAllocator.GetValue() || HasARGV("debugallocator"))
    {
        InitializeDebugAllocator();
        m_DebugAllocatorInUse = true;
    }
    // The call-stack variant is reached through the label table like the other temporary labels, so
    // its allocations also reach the allocation log; only the plain one takes label 1's shortcut.
    if (gDiagTempMemoryLeakValidation.GetValue())
    {
        m_TempAllocator =
            NewInStaticArea<TLSAllocator<kAllocatorModeRecordCallstacks>>("ALLOC_TEMP_DBG_TLS", *m_VirtualAllocator);
    }
    else
    {
        m_TempAllocator = NewInStaticArea<TLSAllocator<kAllocatorModeNormal>>("ALLOC_TEMP_TLS", *m_VirtualAllocator);
        m_FastTempAllocator = m_TempAllocator;
    }
    AppendAllocator(m_TempAllocator);
    LabelInfo& temp = m_Labels[kMemTempAllocId];
    temp.allocator = m_TempAllocator;
    temp.threadLabel = kMemTempJobAllocId;
    temp.mainThreadFallback = kMemTempJob4FrameId;
    temp.workerThreadFallback = kMemTempJobAsyncId;

    if (!m_DebugAllocatorInUse)
    {
        BaseAllocator* memoryProfiler = NewInStaticArea<DynamicHeapAllocator>(
            1024 * 1024, true, nullptr, m_VirtualAllocator, "ALLOC_MEMORYPROFILER");
        AppendAllocator(memoryProfiler);
        m_Labels[kMemMemoryProfilerId].allocator = memoryProfiler;
    }
    MemoryProfiler::StaticInitialize(GetAllocator(kMemMemoryProfiler));
}

void MemoryManager::InitializeDebugAllocator()
{
    DebugAllocator* debug = NewInStaticArea<DebugAllocator>("ALLOC_DEBUG");
    DebugAllocator::ProtectionMode mode = gDiagDebugAllocatorProtectionMode.GetValue();
    const core::string value = GetFirstValueForARGV("debugallocator");
    unsigned int number = 0;
    const bool refused = !value.empty() && !(TryParseInteger(value, number) && number <= 2);
    if (!value.empty() && !refused)
        mode = static_cast<DebugAllocator::ProtectionMode>(number);
    debug->SetProtectionMode(mode);
    AppendAllocator(debug);
    PointAllLabelsAt(debug);
    // Only now: logging allocates, and every label has its allocator.
    if (refused)
        ReportRefusedCommandLineValue("debugallocator", value.c_str(), "0, 1 or 2");
}

BaseAllocator* MemoryManager::AppendDualThreadHeap(const char* name, const char* mainName, const char* threadName,
                                                   unsigned long long mainBlockSize, unsigned long long threadBlockSize)
{
    DynamicHeapAllocator* mainHeap =
        NewInStaticArea<DynamicHeapAllocator>(HeapBlockSize(mainBlockSize), false, nullptr, nullptr, mainName);
    DynamicHeapAllocator* threadHeap =
        NewInStaticArea<DynamicHeapAllocator>(HeapBlockSize(threadBlockSize), true, nullptr, nullptr, threadName);
    BaseAllocator* dual = NewInStaticArea<DualThreadHeap>(name, static_cast<BucketAllocator*>(m_BucketAllocator),
                                                          mainHeap, threadHeap, m_VirtualAllocator);
    m_MainThreadAllocators[m_AllocatorCount] = mainHeap;
    m_ThreadAllocators[m_AllocatorCount] = threadHeap;
    AppendAllocator(dual);
    return dual;
}

void MemoryManager::InitializeDefaultAllocators()
{
    const bool lowMemory = GetPhysicalMemoryMB() < kLowMemoryLimitMB;
    const bool useSystemAllocator = gDiagForceSystemAllocator.GetValue() || HasARGV("systemallocator");

    BaseAllocator* defaultAllocator;
    if (useSystemAllocator)
    {
        defaultAllocator = NewInStaticArea<OxlenDefaultAllocator<LowLevelAllocator>>("ALLOC_DEFAULT");
        AppendAllocator(defaultAllocator);
        fputs("MemoryManager: Using 'Default' Allocator.\n", stderr);
    }
    else
    {
        m_BucketAllocator = NewInStaticArea<BucketAllocator>(
            "ALLOC_BUCKET", memorysetup::gBucketAllocatorGranularity[0], memorysetup::gBucketAllocatorBucketCount[0],
            memorysetup::gBucketAllocatorBlockSize[0], memorysetup::gBucketAllocatorBlockCount[0], m_VirtualAllocator);
        defaultAllocator =
            AppendDualThreadHeap("ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", "ALLOC_DEFAULT_THREAD",
                                 memorysetup::gMainAllocatorBlockSize[0], memorysetup::gThreadAllocatorBlockSize[0]);
        m_Labels[kMemThreadId].allocator = m_ThreadAllocators[m_AllocatorCount - 1];
        fputs("MemoryManager: Using 'Dynamic Heap' Allocator.\n", stderr);
    }

    for (LabelInfo& info : m_Labels)
    {
        if (info.allocator == m_SystemAllocator)
            info.allocator = defaultAllocator;
    }

    InitializeJobTempAllocators(lowMemory);

    BaseAllocator* newDelete = NewInStaticArea<IphoneNewLabelAllocator>();
    AppendAllocator(newDelete);
    m_Labels[kMemNewDeleteId].allocator = newDelete;

    const MemLabelIdentifier gfxLabels[] = {kMemDynamicGeometryId, kMemVertexDataId,      kMemImmediateGeometryId,
                                            kMemGeometryId,        kMemBatchedGeometryId, kMemTextureId};
    if (useSystemAllocator)
    {
        BaseAllocator* gfx = NewInStaticArea<OxlenDefaultAllocator<LowLevelAllocator>>("ALLOC_GFX");
        AppendAllocator(gfx);
        for (MemLabelIdentifier label : gfxLabels)
            m_Labels[label].allocator = gfx;

        BaseAllocator* profiler = NewInStaticArea<OxlenDefaultAllocator<LowLevelAllocator>>("ALLOC_PROFILER");
        AppendAllocator(profiler);
        m_Labels[kMemProfilerId].allocator = profiler;
    }
    else
    {
        BaseAllocator* gfx = AppendDualThreadHeap("ALLOC_GFX", "ALLOC_GFX_MAIN", "ALLOC_GFX_THREAD",
                                                  memorysetup::gGfxMainAllocatorBlockSize[0],
                                                  memorysetup::gGfxThreadAllocatorBlockSize[0]);
        for (MemLabelIdentifier label : gfxLabels)
        {
            m_Labels[label].allocator = gfx;
            m_Labels[label].threadLabel = kMemGfxThreadId;
        }
        m_Labels[kMemGfxThreadId].allocator = m_ThreadAllocators[m_AllocatorCount - 1];

        const unsigned long long cacheBlockSize = memorysetup::gCacheAllocatorBlockSize[0];
        if (cacheBlockSize != 0)
        {
            BaseAllocator* cache = AppendDualThreadHeap("ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN",
                                                        "ALLOC_CACHEOBJECTS_THREAD", cacheBlockSize, cacheBlockSize);
            for (MemLabelIdentifier label : {kMemTextureCacheId, kMemSerializationId, kMemFileId})
                m_Labels[label].allocator = cache;
        }

        const unsigned long long typeTreeBlockSize = memorysetup::gTypetreeAllocatorBlockSize[0];
        if (typeTreeBlockSize != 0)
        {
            m_Labels[kMemTypeTreeId].allocator = AppendDualThreadHeap(
                "ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", "ALLOC_TYPETREE_THREAD", typeTreeBlockSize, typeTreeBlockSize);
        }

        if (!lowMemory)
        {
            m_ProfilerBucketAllocator = NewInStaticArea<BucketAllocator>(
                "ALLOC_PROFILER_BUCKET", memorysetup::gProfilerBucketAllocatorGranularity[0],
                memorysetup::gProfilerBucketAllocatorBucketCount[0], memorysetup::gProfilerBucketAllocatorBlockSize[0],
                memorysetup::gProfilerBucketAllocatorBlockCount[0], m_VirtualAllocator);
        }
        BaseAllocator* profiler = NewInStaticArea<DynamicHeapAllocator>(
            HeapBlockSize(memorysetup::gProfilerAllocatorBlockSize[0]), true,
            static_cast<BucketAllocator*>(m_ProfilerBucketAllocator), m_VirtualAllocator, "ALLOC_PROFILER");
        AppendAllocator(profiler);
        m_Labels[kMemProfilerId].allocator = profiler;
    }

    for (int label = 0; label < kMemLabelCount; ++label)
    {
        LabelInfo& info = m_Labels[label];
        if (!useSystemAllocator && info.allocator == defaultAllocator)
            info.threadLabel = kMemThreadId;
        if (label > kMemLastTempLabel &&
            (info.mainThreadFallback != kMemInvalidLabelId || info.workerThreadFallback != kMemInvalidLabelId))
            FatalErrorString("Only Temp Allocators can have fallback labels");
    }

    m_Labels[kMemBootstrapId].allocator = m_SystemAllocator;
    ResolveDualThreadLabels();
    PrintConfigSetup();
}

void MemoryManager::InitializeJobTempAllocators(bool lowMemory)
{
    const unsigned long long reduced = memorysetup::gJobTempAllocatorReductionSmallPlatforms[0];
    const unsigned long long jobBlockSize = memorysetup::gJobTempAllocatorBlockSize[0];
    if (jobBlockSize != 0)
    {
        const size_t blockSize = static_cast<size_t>(lowMemory ? reduced : jobBlockSize);
        struct JobAllocator
        {
            const char* name;
            int lifetimeFrames;
            MemLabelIdentifier label;
        };
        const JobAllocator jobAllocators[] = {{"ALLOC_TEMP_JOB_1_FRAME", 1, kMemTempJob1FrameId},
                                              {"ALLOC_TEMP_JOB_2_FRAMES", 2, kMemTempJob2FrameId},
                                              {"ALLOC_TEMP_JOB_4_FRAMES (JobTemp)", 4, kMemTempJob4FrameId}};
        for (int i = 0; i < 3; ++i)
        {
            BaseAllocator* allocator = createThreadsafeLinearAllocator(
                s_JobTempStorage[i], blockSize, kJobTempAllocatorMaxBlocks, jobAllocators[i].lifetimeFrames, true,
                jobAllocators[i].name, *m_VirtualAllocator);
            AppendAllocator(allocator);
            m_Labels[jobAllocators[i].label].allocator = allocator;
        }
        m_Labels[kMemTempJobAllocId].allocator = m_Labels[kMemTempJob4FrameId].allocator;
        for (MemLabelIdentifier label :
             {kMemTempJobAllocId, kMemTempJob1FrameId, kMemTempJob2FrameId, kMemTempJob4FrameId, kMemTempJobAsyncId})
            SetFallbackLabel(MemLabelId(label), kMemTempOverflowId, kMemTempOverflowId);
    }
    else
    {
        WarningString("memorysetup-job-temp-allocator-block-size have been set to size 0, disabeling fast job "
                      "allocators. This can have severe performance impact");
    }

    const unsigned long long backgroundBlockSize = memorysetup::gJobTempAllocatorBlockSizeBackground[0];
    if (backgroundBlockSize != 0)
    {
        BaseAllocator* allocator = createThreadsafeLinearAllocator(
            s_JobTempStorage[3], static_cast<size_t>(lowMemory ? reduced : backgroundBlockSize),
            kJobTempAllocatorMaxBlocks, 15, false, "ALLOC_TEMP_JOB_ASYNC (Background)", *m_VirtualAllocator);
        AppendAllocator(allocator);
        m_Labels[kMemTempBackgroundJobAllocId].allocator = allocator;
        m_Labels[kMemTempJobAsyncId].allocator = allocator;
        SetFallbackLabel(kMemTempBackgroundJobAlloc, kMemTempOverflowId, kMemTempOverflowId);
    }
    else
    {
        WarningString("memorysetup-job-temp-allocator-block-size-background have been set to size 0, disabeling fast "
                      "job allocators for background jobs. This can have severe performance impact");
    }
}

void MemoryManager::PrintConfigSetup()
{
    printf_console("[OxlenMemory] Configuration Parameters - Can be set up in boot.config\n");
    for (const BootConfig::LinkedParameter* option = BootConfig::LinkedParameter::g_FirstParameter; option != nullptr;
         option = option->GetNext())
    {
        if (StrNICmp(option->GetKey(), "memorysetup-", 12) != 0)
            continue;
        char value[32];
        option->FormatValue(value, sizeof(value));
        printf_console("    \"%s=%i\"\n", option->GetKey(),
                       static_cast<int>(static_cast<uint32_t>(strtoull(value, nullptr, 10))));
    }
}
