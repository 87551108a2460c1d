#pragma once
// The recording back end of the profiler. The sampling functions decide what is sampled; this
// class owns where it goes: one per-thread profiler for every thread that takes part, the buffer
// pool and the dispatcher thread that moves filled buffers to the outputs, and the two outputs:
// the capture file and the stream to a connected profiler tool. It also runs the frame boundary,
// the optional frame limit and marker filter, the buffering memory limit, emits the per-frame
// legacy statistics, and announces every thread.
//
// One instance (s_ProfilerInstance) exists from Initialize to Shutdown; s_ActiveProfilerInstance
// equals it while recording is on. Frame starts and marker filtering run on the main thread (the
// thread that created the profiler); sampling, thread registration and flushing run anywhere.
//
// Lock order: thread-table lock, then a per-thread spin lock (flush), then the dispatcher's locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/Dispatch/ProfilerProtocol.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerRecordingInterface.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"

class FileSystemEntry;

namespace profiling
{
class Dispatcher;
class DispatchBuffersPool;
class DispatchStream;
class FileDispatchStream;
class PerThreadProfiler;
class ProfilerConnectionDispatchStream;
struct Category;

class Profiler : public ProfilerRecordingInterface
{
public:
    typedef void (*FrameCallback)(uint32_t frameIndex, void* userData);

    // A registered thread. flags is its per-thread profiler's locked switch: 1 for a thread the
    // main thread flushes, 0 for a thread that flushes itself.
    struct ThreadInfo
    {
        uint64_t threadId;
        PerThreadProfiler* profiler;
        FrameCallback frameCallback;
        void* userData;
        uint32_t flags;
    };

    // What plug-ins are told about every thread.
    struct ThreadDesc
    {
        uint64_t threadId;
        const char* groupName;
        const char* name;
    };
    typedef void (*NewThreadCallback)(const ThreadDesc* thread, void* userData);

    // Commands passed in place of a frame index to self-flushing threads.
    static constexpr uint32_t kFlushCommand = 0xFFFFFFFEu;
    static constexpr uint32_t kDiscardCommand = 0xFFFFFFFDu;
    static constexpr uint32_t kNoFrame = 0xFFFFFFFFu;

    static constexpr size_t kBufferSize = 0x4000;
    static constexpr size_t kInitialMaxUsedMemory = 0x10000000;

    // Creates the profiler (once), registers the calling thread as "Main Thread" and starts the
    // capture the boot options or command line ask for.
    static void Initialize(bool startProfiling, size_t maxUsedMemory);
    static void Shutdown();

    // On the calling thread's per-thread profiler (nothing on a thread without one).
    static void SetCurrentThreadEnabled(bool enabled);
    static void FlushCurrentThread();
    static void EmitCallstack(size_t maxFrames);
    // Writes the frame message, or with kFlushCommand / kDiscardCommand flushes or drops the buffer.
    static void StartNewFrameSeparateThread(uint64_t ticks, uint32_t frameIndex);

    bool IsEnabled() const { return s_ActiveProfilerInstance.load(std::memory_order_acquire) != nullptr; }
    // With onlyWithStream, recording is not switched on while no output exists.
    void SetEnabled(bool enabled, bool onlyWithStream);
    void DisableAndDiscardPendingData();
    // Once per frame, on the main thread.
    void StartNewFrame();

    // Threads.
    uint64_t InitializeInternalThread(const char* group, const char* name, FrameCallback frameCallback, void* userData);
    void InitializeManagedThread(const char* group, const char* name);
    void RenameManagedThread(const char* group, const char* name);
    void CleanupInternalThread();
    void CleanupManagedThread();
    void CleanupThreadByID(uint64_t threadId);
    uint64_t GetProfilerThreadID();
    void GetThreadInfos(dynamic_array<proto::ThreadInfo>& out);
    void RegisterNewThreadCallback(NewThreadCallback callback, void* userData);
    void UnregisterNewThreadCallback(NewThreadCallback callback, void* userData);
    void SetAllThreadsEnabled(bool enabled);

    // Null or empty clears the filter.
    void SetMarkerFiltering(const char* markerName);
    // Null for an unknown category.
    Category* SetCategoryEnabled(uint16_t categoryId, bool enabled);
    void GetCategoryStates(dynamic_array<proto::CategoryState>& out);

    void AddDispatchStream(DispatchStream* stream);
    void RemoveDispatchStream(DispatchStream* stream);
    void SetMaxUsedMemorySize(size_t size);
    size_t GetMaxUsedMemorySize() const;

    // The capture file. A path gets ".raw" appended unless it ends in it; false when unchanged.
    bool SetUserFileStream(const core::string& path);
    void SetUserFileStreamEnabled(bool enabled);
    bool IsUserFileStreamEnabled() const { return m_UserFileStreamEnabled; }
    bool SetFileForUserFileStream(FileSystemEntry& entry);
    const core::string& GetUserFilePath() const { return m_UserFilePath; }
    // Starts the capture file that "profiler-log-file" names; false when none is named.
    bool InitializeStartupProfilingToLogFile(bool enableProfiling);

    // The output to the connected tool. While no tool is connected it keeps its buffers pending.
    void SetProfilerConnectionStreamEnabled(bool enabled);
    bool IsProfilerConnectionStreamEnabled() const { return m_ConnectionStream != nullptr; }

    // Once per frame: the legacy statistics (and the audio frame) on the calling thread.
    void EmitGlobalStats();
    // One audio-instance message on the calling thread: word arrays of whole records (16, 14 and 12
    // words each) and the name bytes they refer to.
    static void EmitAudioInstanceData(const uint32_t* groupWords, size_t groupWordCount, const uint32_t* dspWords,
                                      size_t dspWordCount, const uint32_t* clipWords, size_t clipWordCount,
                                      const uint8_t* names, size_t nameCount);

    // Flushing. The command is a frame index, kFlushCommand or kDiscardCommand.
    void FlushAllPerThreadProfilers(uint32_t command);
    void FlushAutoFlushingPerThreadProfilers();
    void NotifyFrameChangeForSelfFlushingPerThreadProfilers(uint32_t frameIndex);
    // Up to 11 attempts; a thread still holding its lock keeps its data until the next frame.
    static void TryFlushPerThreadProfiler(PerThreadProfiler* profiler);

    uint32_t GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_acquire); }
    uint32_t GetThreadInfoChangeCounter() const { return m_ThreadInfoChangeCounter.load(std::memory_order_acquire); }
    uint32_t GetCategoryStateChangeCounter() const
    {
        return m_CategoryStateChangeCounter.load(std::memory_order_acquire);
    }
    uint64_t GetMainThreadID() const { return m_OwningThreadId; }
    Dispatcher* GetDispatcher() const { return m_Dispatcher; }

private:
    explicit Profiler(const MemLabelId& label);
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    static void OnProfilerFrameChanged(uint32_t frameIndex, void* userData);
    static void OnUsedMemoryThresholdCallback(bool exceeded, void* profiler);
    static void ApplyMarkerFilteringCallback(const Marker* marker, uint16_t eventType, uint16_t count,
                                             const ProfilerMarkerData* values, void* profiler);

    void StopAtMemoryLimit();
    PerThreadProfiler* CreatePerThreadProfilerNoLock(bool internal);
    ThreadInfo* FindThreadNoLock(const PerThreadProfiler* profiler);
    void SetThreadDetailsNoLock(PerThreadProfiler* profiler, const char* group, const char* name,
                                FrameCallback frameCallback, void* userData);
    void CleanupThreadProfilerNoLock(PerThreadProfiler* profiler);
    void DestroyPerThreadProfiler(PerThreadProfiler* profiler);
    void DestroyFileStream();
    void DestroyConnectionStream();

    Marker* m_FilterMarker = nullptr;
    Marker::Callback m_FilterCallback;
    std::atomic<uint32_t> m_FrameIndex{kNoFrame};
    dynamic_array<ThreadInfo> m_Threads;
    // Not profiled: the profiler must not sample its own waits.
    ReadWriteLock m_ThreadsLock{false};
    std::atomic<uint32_t> m_ThreadInfoChangeCounter{0};
    Dispatcher* m_Dispatcher;
    DispatchBuffersPool* m_BufferPool;
    ProfilerConnectionDispatchStream* m_ConnectionStream = nullptr;
    core::string m_UserFilePath;
    FileDispatchStream* m_FileStream = nullptr;
    bool m_UserFileStreamEnabled = false;
    uint64_t m_OwningThreadId;
    std::atomic<bool> m_RestartPending{false};
    // The memory limit stopped recording; what is buffered is dropped at the next frame start.
    std::atomic<bool> m_DiscardPending{false};
    Mutex m_CallbackMutex;
    struct NewThreadCallbackEntry
    {
        NewThreadCallback callback;
        void* userData;
    };
    dynamic_array<NewThreadCallbackEntry> m_NewThreadCallbacks;
    std::atomic<uint32_t> m_CategoryStateChangeCounter{0};
    MemLabelId m_MemLabel;
};

extern const char* const kProfilerBinaryFileExtension;
} // namespace profiling
