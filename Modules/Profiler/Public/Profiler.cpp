#include "Modules/Profiler/Public/Profiler.h"

#include <algorithm>
#include <new>

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/Dispatch/FileDispatchStream.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "Modules/Profiler/Public/ProfilingSessionMetaData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Format/Format.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"

namespace profiling
{
namespace
{
Marker s_CallstackMarker(kProfilerCategoryInternal, "Profiler.Callstack", 0);

constexpr int kFlushRetries = 10;
// Call stacks of up to this many bytes are captured on the stack.
constexpr size_t kStackCallstackBytes = 2000;
// The memory-limit warning: a warning without a stack trace.
constexpr int kMemoryLimitLogMode = kLogModeWarning | kLogModeDontExtractStacktrace;

uint64_t Now()
{
    return OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
}
} // namespace

void Profiler::Initialize(bool startProfiling, size_t maxUsedMemory)
{
    if (s_ProfilerInstance.load(std::memory_order_acquire) != nullptr)
        return;

    // The profiler is its own allocation root: its pool, dispatcher and threads are charged to it.
    void* block = OXLEN_MALLOC_ALIGNED(kMemProfiler, sizeof(Profiler), alignof(Profiler));
    const AllocationRootWithSalt root =
        assign_allocation_root(block, sizeof(Profiler), kMemProfiler, "Profiling", "Profiler");
    const MemLabelId label(kMemProfilerId, root);
    const bool pushed = push_allocation_root(label, true);
    Profiler* profiler = new (block) Profiler(label);
    if (pushed)
        pop_allocation_root();

    profiler->m_BufferPool->SetMaxUsedMemorySize(maxUsedMemory);
    s_ProfilerInstance.store(profiler, std::memory_order_seq_cst);
    profiler->InitializeInternalThread("", "Main Thread", &Profiler::OnProfilerFrameChanged, nullptr);
    if (!profiler->InitializeStartupProfilingToLogFile(startProfiling) && startProfiling)
    {
        // Kept for a tool that connects at start-up; the profiler connection decides its fate.
        profiler->SetProfilerConnectionStreamEnabled(true);
        profiler_set_enabled(true);
        SetModesCategoriesState(1, true);
    }
    // Started last: the dispatcher thread registers itself with the published instance and writes
    // the category states that start-up profiling has just set.
    profiler->m_Dispatcher->Start();
}

Profiler::Profiler(const MemLabelId& label)
    : m_Threads(label), m_UserFilePath(label), m_OwningThreadId(CurrentThread::GetID()), m_NewThreadCallbacks(label),
      m_MemLabel(label)
{
    m_FilterCallback.function = &Profiler::ApplyMarkerFilteringCallback;
    m_FilterCallback.userData = this;
    m_FilterCallback.next.store(nullptr, std::memory_order_relaxed);
    m_BufferPool = OXLEN_NEW(DispatchBuffersPool, label)(label, kBufferSize, kInitialMaxUsedMemory);
    m_Dispatcher = OXLEN_NEW(Dispatcher, label)(label, m_BufferPool, true);
    m_BufferPool->SetOnUsedMemoryThresholdCallback(&Profiler::OnUsedMemoryThresholdCallback, this);
}

void Profiler::Shutdown()
{
    Profiler* profiler = s_ProfilerInstance.load(std::memory_order_acquire);
    if (profiler == nullptr)
        return;
    profiler->SetEnabled(false, false);
    profiler->SetMarkerFiltering(nullptr);
    {
        AutoWriteLockT<ReadWriteLock> lock(profiler->m_ThreadsLock);
        for (ThreadInfo& thread : profiler->m_Threads)
        {
            thread.profiler->SetDisabled(true);
            thread.profiler->SetLocked(true);
        }
    }
    profiler->DestroyConnectionStream();
    profiler->DestroyFileStream();
    // The dispatcher thread unregisters itself on its way out.
    profiler->m_Dispatcher->Stop();
    {
        AutoWriteLockT<ReadWriteLock> lock(profiler->m_ThreadsLock);
        for (ThreadInfo& thread : profiler->m_Threads)
            profiler->CleanupThreadProfilerNoLock(thread.profiler);
        profiler->m_Threads.clear();
    }
    // Threads that outlive the profiler must not find their freed per-thread profilers in a later one.
    s_PerThreadProfiler.ForgetAllValues();
    s_ProfilerInstance.store(nullptr, std::memory_order_seq_cst);
    profiler->~Profiler();
    OXLEN_FREE(kMemProfiler, profiler);
}

Profiler::~Profiler()
{
    OXLEN_DELETE(m_Dispatcher, m_MemLabel);
    OXLEN_DELETE(m_BufferPool, m_MemLabel);
}

void Profiler::SetCurrentThreadEnabled(bool enabled)
{
    if (PerThreadProfiler* profiler = s_PerThreadProfiler)
        profiler->SetDisabled(!enabled);
}

void Profiler::FlushCurrentThread()
{
    if (PerThreadProfiler* profiler = s_PerThreadProfiler)
        profiler->TryFlush(false);
}

void Profiler::EmitCallstack(size_t maxFrames)
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr || profiler->IsDisabled())
        return;
    // The message stores the count in one byte.
    maxFrames = std::min<size_t>(maxFrames, 0xFF);
    profiler->EmitSample(proto::kMessageBeginSample, s_CallstackMarker.id, Now());
    const size_t bytes = maxFrames * sizeof(uint64_t);
    uint64_t stackFrames[kStackCallstackBytes / sizeof(uint64_t)];
    uint64_t* frames =
        bytes < kStackCallstackBytes ? stackFrames : static_cast<uint64_t*>(OXLEN_MALLOC(kMemTempAlloc, bytes));
    const int32_t count = GetProfilerStacktrace(frames, int(maxFrames));
    profiler->EmitSample(proto::kMessageEndSample, s_CallstackMarker.id, Now());
    profiler->EmitCallstack(frames, uint8_t(std::max(count, 0)));
    if (frames != stackFrames)
        OXLEN_FREE(kMemTempAlloc, frames);
}

void Profiler::StartNewFrameSeparateThread(uint64_t ticks, uint32_t frameIndex)
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr)
        return;
    if (frameIndex == kFlushCommand)
        profiler->TryFlush(false);
    else if (frameIndex == kDiscardCommand)
        profiler->TryFlush(true);
    else if (!profiler->IsDisabled())
        profiler->EmitFrame(ticks, frameIndex);
}

void Profiler::SetEnabled(bool enabled, bool onlyWithStream)
{
    m_RestartPending.store(false, std::memory_order_relaxed);
    if (IsEnabled() == enabled)
        return;
    if (!enabled)
    {
        s_ActiveProfilerInstance.store(nullptr, std::memory_order_seq_cst);
        FlushAllPerThreadProfilers(kFlushCommand);
        // What is queued is still written.
        m_Dispatcher->Disable(GetFrameIndex(), false);
        return;
    }
    if (onlyWithStream && m_Dispatcher->StreamCount() == 0)
        return;
    // Drops what threads buffered while nothing recorded.
    FlushAllPerThreadProfilers(kDiscardCommand);
    m_FrameIndex.store(0, std::memory_order_release);
    m_Dispatcher->Enable(0);
    s_ActiveProfilerInstance.store(this, std::memory_order_seq_cst);
    profiler_begin(&g_MainThreadMarker);
    AddProfilingSessionMetaDataToStream(g_profiler_internal_session_meta_data_guid);
}

void Profiler::DisableAndDiscardPendingData()
{
    if (!IsEnabled())
        return;
    s_ActiveProfilerInstance.store(nullptr, std::memory_order_seq_cst);
    m_Dispatcher->Disable(GetFrameIndex(), true);
    FlushAllPerThreadProfilers(kDiscardCommand);
}

void Profiler::StartNewFrame()
{
    if (!CurrentThread::EqualsID(m_OwningThreadId))
        return;
    // The memory limit stopped recording since the last frame: what it left buffered goes now.
    if (m_DiscardPending.exchange(false, std::memory_order_acq_rel))
    {
        m_Dispatcher->Disable(GetFrameIndex(), true);
        FlushAllPerThreadProfilers(kDiscardCommand);
    }
    if (m_RestartPending.load(std::memory_order_acquire))
        SetEnabled(true, false);
    if (!IsEnabled())
        return;

    // An unsigned comparison: a limit of 0 never stops.
    const int frameLimit = g_ProfilerCaptureFrameCountOption;
    if (frameLimit >= 0 && GetFrameIndex() > uint32_t(frameLimit) - 1u)
        SetEnabled(false, false);
    // The filter marker switches recording back on inside itself.
    if (m_FilterMarker != nullptr)
        SetEnabled(false, false);
    const uint32_t frameIndex = m_FrameIndex.fetch_add(1, std::memory_order_acq_rel) + 1;

    m_Dispatcher->Update();
    FlushAutoFlushingPerThreadProfilers();
    profiler_end(&g_MainThreadMarker);
    StartNewFrameSeparateThread(Now(), frameIndex);
    profiler_begin(&g_MainThreadMarker);
    NotifyFrameChangeForSelfFlushingPerThreadProfilers(frameIndex);
}

void Profiler::FlushAllPerThreadProfilers(uint32_t command)
{
    if (PerThreadProfiler* current = s_PerThreadProfiler)
        current->TryFlush(false);
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
    {
        if (thread.frameCallback != nullptr)
            thread.frameCallback(command, thread.userData);
        else
            TryFlushPerThreadProfiler(thread.profiler);
    }
}

void Profiler::FlushAutoFlushingPerThreadProfilers()
{
    if (PerThreadProfiler* current = s_PerThreadProfiler)
        current->TryFlush(false);
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
    {
        if (thread.profiler != nullptr && !thread.profiler->IsDisabled() && thread.frameCallback == nullptr)
            TryFlushPerThreadProfiler(thread.profiler);
    }
}

void Profiler::NotifyFrameChangeForSelfFlushingPerThreadProfilers(uint32_t frameIndex)
{
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
    {
        if (thread.frameCallback != nullptr)
            thread.frameCallback(frameIndex, thread.userData);
    }
}

void Profiler::TryFlushPerThreadProfiler(PerThreadProfiler* profiler)
{
    for (int attempt = 0; !profiler->TryFlush(false); ++attempt)
    {
        if (attempt == kFlushRetries)
            return;
        CurrentThread::SleepForSeconds(0.0);
    }
}

void Profiler::OnProfilerFrameChanged(uint32_t, void*)
{
    // The main thread starts frames itself.
}

void Profiler::OnUsedMemoryThresholdCallback(bool exceeded, void* profiler)
{
    Profiler* self = static_cast<Profiler*>(profiler);
    if (exceeded && self->GetFrameIndex() != kNoFrame)
        self->StopAtMemoryLimit();
}

void Profiler::StopAtMemoryLimit()
{
    // The crossing may happen on a thread that holds the thread-table lock (registration writes
    // under it) or a per-thread spin lock, so only the lock-free part runs here: recording stops
    // at once, and the next frame start drops what is buffered and switches recording on again.
    if (s_ActiveProfilerInstance.exchange(nullptr, std::memory_order_seq_cst) == nullptr)
        return;
    m_DiscardPending.store(true, std::memory_order_release);
    m_RestartPending.store(true, std::memory_order_release);
    const core::string message = core::Format(
        "Stopping profiler. Profiler is not able to flush data to a file or socket and exceeded maximum allowed "
        "memory for buffering.\nPlease use Profiler.maxUsedMemory API or -profiler-maxusedmemory command line "
        "parameter to increase maximum allowed memory usage.\nUsing {0} bytes while Profiler.maxUsedMemory is {1} "
        "bytes.",
        m_BufferPool->GetAllocatedBytes(), uint64_t(m_BufferPool->GetMaxUsedMemorySize()));
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kMemoryLimitLogMode);
}

void Profiler::SetMarkerFiltering(const char* markerName)
{
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (markerName == nullptr || markerName[0] == '\0')
    {
        if (m_FilterMarker != nullptr && manager != nullptr)
            manager->UnregisterMarkerCallback(&m_FilterCallback, m_FilterMarker);
        m_FilterMarker = nullptr;
        return;
    }
    if (m_FilterMarker != nullptr || manager == nullptr)
        return;
    Marker* marker = manager->GetMarker(markerName);
    if (marker == nullptr)
        return;
    m_FilterMarker = marker;
    manager->RegisterMarkerCallback(&m_FilterCallback, marker);
}

void Profiler::ApplyMarkerFilteringCallback(const Marker*, uint16_t eventType, uint16_t, const ProfilerMarkerData*,
                                            void* profiler)
{
    Profiler* self = static_cast<Profiler*>(profiler);
    if (self->m_FilterMarker == nullptr || !CurrentThread::EqualsID(self->m_OwningThreadId))
        return;
    if (eventType == kOxlenProfilerMarkerEventTypeBegin)
        self->SetEnabled(true, false);
    else if (eventType == kOxlenProfilerMarkerEventTypeEnd)
        self->SetEnabled(false, false);
}

Category* Profiler::SetCategoryEnabled(uint16_t categoryId, bool enabled)
{
    ProfilerManager* manager = GetProfilerManagerPtr();
    Category* category = manager != nullptr ? manager->GetCategory(categoryId) : nullptr;
    if (category == nullptr)
        return nullptr;
    // One atomic change of the one bit: the dispatcher reads the flags meanwhile.
    const uint16_t before = enabled
                                ? category->flags.fetch_or(Category::kEnabled, std::memory_order_relaxed)
                                : category->flags.fetch_and(uint16_t(~Category::kEnabled), std::memory_order_relaxed);
    if (((before & Category::kEnabled) != 0) != enabled)
        m_CategoryStateChangeCounter.fetch_add(1, std::memory_order_acq_rel);
    return category;
}

void Profiler::GetCategoryStates(dynamic_array<proto::CategoryState>& out)
{
    out.clear();
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<Category*> categories(kMemTempAlloc);
    manager->GetAllCategories(categories);
    for (const Category* category : categories)
        out.push_back(proto::CategoryState{category->id, category->flags.load(std::memory_order_relaxed)});
}

void Profiler::AddDispatchStream(DispatchStream* stream)
{
    m_Dispatcher->AddDispatchStream(stream, GetFrameIndex());
}

void Profiler::RemoveDispatchStream(DispatchStream* stream)
{
    m_Dispatcher->RemoveDispatchStream(stream, GetFrameIndex());
}

void Profiler::SetMaxUsedMemorySize(size_t size)
{
    m_BufferPool->SetMaxUsedMemorySize(size);
}

size_t Profiler::GetMaxUsedMemorySize() const
{
    return m_BufferPool->GetMaxUsedMemorySize();
}

bool ProfilerRecordingInterface::EmitSampleWithMetadata(uint32_t markerId, uint16_t messageType, size_t metadataCount)
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr || profiler->IsDisabled())
        return false;
    return profiler->EmitSampleWithMetadata(messageType, markerId, Now(), uint8_t(metadataCount));
}

void ProfilerRecordingInterface::EmitMetaData(uint8_t type, const void* data, size_t size)
{
    if (PerThreadProfiler* profiler = s_PerThreadProfiler)
        profiler->EmitMetaData(type, data, size);
}
} // namespace profiling
