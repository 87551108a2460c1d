#pragma once
// Moves finished profiler buffers to the outputs. Serializers take buffers from the pool and give
// them back full; the dispatcher queues them (lock-free) and its thread "Profiler.Dispatcher"
// writes each to every output stream in queue order, keeping a buffer alive while some stream
// could not take it yet.
//
// Any thread acquires and enqueues. Writing happens on the dispatcher thread, or at each frame
// start on the main thread when no thread runs (Update). The queue mutex makes dequeue-and-write
// one step; the stream mutex guards the stream list and every call into a stream. Both are
// recursive: a stream's own serializer may need a buffer while a write is in progress.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

class AtomicNode;
class AtomicQueue;
class AtomicStack;

namespace profiling
{
class DispatchBuffersPool;
class DispatchStream;
struct DispatchBuffer;

class Dispatcher
{
public:
    static constexpr uint32_t kNoPendingFrame = 0xFFFFFFFFu;

    Dispatcher(const MemLabelId& label, DispatchBuffersPool* pool, bool threaded);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void Start();
    // Ends the thread, then disables, dropping what is still queued.
    void Stop();

    // Null when the pool has no buffer that large.
    [[nodiscard]] DispatchBuffer* AcquireFreeBuffer(size_t size);
    // A buffer released empty, or any buffer while disabled, goes straight back to the pool.
    void EnqueueForDispatch(DispatchBuffer* buffer);
    // Drops one reference; the last one returns the buffer to the pool.
    void ReleaseFreeBuffer(const DispatchBuffer* buffer);

    // Writes the oldest queued buffer to every stream; false when the queue was empty.
    bool DispatchSingleBuffer();
    // Asks every stream to write what it holds; false at the first that could not.
    bool WritePendingBuffers();
    // Without a thread: writes everything queued, then what the streams hold.
    void Update();

    void Enable(uint32_t frameIndex);
    void Disable(uint32_t frameIndex, bool discard);
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }

    void AddDispatchStream(DispatchStream* stream, uint32_t frameIndex);
    void RemoveDispatchStream(DispatchStream* stream, uint32_t frameIndex);
    size_t StreamCount();

    // The frame callback of the dispatcher thread: hands the frame index (or a flush command) over.
    static void OnProfilerFrameChanged(uint32_t frameIndex, void* dispatcher);

private:
    static void* ThreadFunc(void* dispatcher);
    void Run();
    void WriteBuffer(DispatchBuffer* buffer);
    void DropQueued(bool write);
    void ReturnToPool(DispatchBuffer* buffer);

    std::atomic<bool> m_Enabled{true};
    Mutex m_QueueMutex;
    DispatchBuffersPool* m_Pool;
    AtomicQueue* m_Queue;
    // Queue nodes for reuse: enqueuing allocates only while the queue grows past its high mark.
    AtomicStack* m_FreeNodes;
    Semaphore m_WakeUp;
    Thread m_Thread;
    std::atomic<uint32_t> m_PendingFrame{kNoPendingFrame};
    bool m_Threaded;
    dynamic_array<DispatchStream*> m_Streams;
    Mutex m_StreamMutex;
    MemLabelId m_QueueLabel;
};
} // namespace profiling
