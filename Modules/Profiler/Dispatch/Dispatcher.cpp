#include "Modules/Profiler/Dispatch/Dispatcher.h"

#include <new>

#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"
#include "Modules/Profiler/Dispatch/DispatchStream.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace profiling
{
namespace
{
Marker s_WriteBufferMarker(kProfilerCategoryInternal, "Profiler.WriteBuffer", 0);

constexpr double kMaxBackOffSeconds = 0.005;
constexpr double kBackOffStepSeconds = 0.001;
} // namespace

Dispatcher::Dispatcher(const MemLabelId& label, DispatchBuffersPool* pool, bool threaded)
    : m_Pool(pool), m_Queue(CreateAtomicQueue(label)), m_FreeNodes(CreateAtomicStack()), m_Threaded(threaded),
      m_Streams(label), m_QueueLabel(label)
{
}

Dispatcher::~Dispatcher()
{
    Stop();
    DestroyAtomicQueue(m_Queue, m_QueueLabel);
    while (AtomicNode* node = m_FreeNodes->Pop())
        OXLEN_FREE(m_QueueLabel, node);
    DestroyAtomicStack(m_FreeNodes);
}

void Dispatcher::Start()
{
    if (!m_Threaded || m_Thread.IsRunning())
        return;
    m_Thread.SetName("Profiler.Dispatcher");
    if (m_Thread.Run(&Dispatcher::ThreadFunc, this, 0))
        m_Thread.SetPriority(kLowestPriority);
}

void Dispatcher::Stop()
{
    if (m_Thread.IsRunning())
    {
        m_Thread.SignalQuit();
        m_WakeUp.Signal();
        m_Thread.WaitForExit(true);
    }
    Disable(kNoPendingFrame, true);
}

DispatchBuffer* Dispatcher::AcquireFreeBuffer(size_t size)
{
    DispatchBuffer* buffer = m_Pool->PopBuffer(size);
    if (buffer != nullptr)
        buffer->Reset(buffer->GetCapacity());
    return buffer;
}

void Dispatcher::ReturnToPool(DispatchBuffer* buffer)
{
    m_Pool->PushBuffer(buffer);
}

void Dispatcher::EnqueueForDispatch(DispatchBuffer* buffer)
{
    if (!IsEnabled() || buffer->usedSize == 0)
    {
        ReleaseFreeBuffer(buffer);
        return;
    }
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
        node = new (OXLEN_MALLOC(m_QueueLabel, sizeof(AtomicNode))) AtomicNode();
    node->data[0] = buffer;
    m_Queue->Enqueue(node);
    m_WakeUp.Signal();
}

void Dispatcher::ReleaseFreeBuffer(const DispatchBuffer* buffer)
{
    // Streams hold buffers as read-only; the count itself is the buffer's own bookkeeping.
    DispatchBuffer* owned = const_cast<DispatchBuffer*>(buffer);
    if (owned->RemoveReference())
        ReturnToPool(owned);
}

void Dispatcher::WriteBuffer(DispatchBuffer* buffer)
{
    ProfilerMarkerScope sample(s_WriteBufferMarker);
    if (buffer->usedSize != 0)
    {
        Mutex::AutoLock lock(m_StreamMutex);
        for (DispatchStream* stream : m_Streams)
            stream->Write(buffer);
    }
    ReleaseFreeBuffer(buffer);
}

bool Dispatcher::DispatchSingleBuffer()
{
    Mutex::AutoLock lock(m_QueueMutex);
    AtomicNode* node = m_Queue->Dequeue();
    if (node == nullptr)
        return false;
    DispatchBuffer* buffer = static_cast<DispatchBuffer*>(node->data[0]);
    m_FreeNodes->Push(node);
    WriteBuffer(buffer);
    return true;
}

bool Dispatcher::WritePendingBuffers()
{
    Mutex::AutoLock lock(m_StreamMutex);
    for (DispatchStream* stream : m_Streams)
    {
        if (!stream->WritePendingBuffers())
            return false;
    }
    return true;
}

void Dispatcher::Update()
{
    if (m_Thread.IsRunning())
        return;
    while (DispatchSingleBuffer())
    {
    }
    WritePendingBuffers();
}

void Dispatcher::DropQueued(bool write)
{
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        DispatchBuffer* buffer = static_cast<DispatchBuffer*>(node->data[0]);
        m_FreeNodes->Push(node);
        if (write)
            WriteBuffer(buffer);
        else
            ReleaseFreeBuffer(buffer);
    }
}

void Dispatcher::Enable(uint32_t frameIndex)
{
    Mutex::AutoLock queueLock(m_QueueMutex);
    m_Pool->PreallocateBuffers();
    {
        Mutex::AutoLock streamLock(m_StreamMutex);
        for (DispatchStream* stream : m_Streams)
            stream->SetEnabledAndEmitProfilerState(true, frameIndex);
    }
    m_Enabled.store(true, std::memory_order_release);
}

void Dispatcher::Disable(uint32_t frameIndex, bool discard)
{
    Mutex::AutoLock queueLock(m_QueueMutex);
    DropQueued(!discard);
    {
        Mutex::AutoLock streamLock(m_StreamMutex);
        for (DispatchStream* stream : m_Streams)
        {
            if (discard)
                stream->ReleasePendingBuffers();
            stream->SetEnabledAndEmitProfilerState(false, frameIndex);
        }
    }
    if (discard)
        m_Pool->PurgeAvailableBuffers();
    m_Enabled.store(false, std::memory_order_release);
}

void Dispatcher::AddDispatchStream(DispatchStream* stream, uint32_t frameIndex)
{
    Mutex::AutoLock lock(m_StreamMutex);
    if (IsEnabled())
        stream->SetEnabledAndEmitProfilerState(true, frameIndex);
    m_Streams.push_back(stream);
}

void Dispatcher::RemoveDispatchStream(DispatchStream* stream, uint32_t frameIndex)
{
    Mutex::AutoLock lock(m_StreamMutex);
    if (IsEnabled())
        stream->SetEnabledAndEmitProfilerState(false, frameIndex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        if (m_Streams[i] == stream)
        {
            stream->ReleasePendingBuffers();
            m_Streams.erase_swap_back(m_Streams.begin() + i);
            return;
        }
    }
}

size_t Dispatcher::StreamCount()
{
    Mutex::AutoLock lock(m_StreamMutex);
    return m_Streams.size();
}

void Dispatcher::OnProfilerFrameChanged(uint32_t frameIndex, void* dispatcher)
{
    Dispatcher* self = static_cast<Dispatcher*>(dispatcher);
    self->m_PendingFrame.store(frameIndex, std::memory_order_release);
    self->m_WakeUp.Signal();
}

void* Dispatcher::ThreadFunc(void* dispatcher)
{
    Dispatcher* self = static_cast<Dispatcher*>(dispatcher);
    profiler_initialize_thread("Profiler", "Dispatcher", &Dispatcher::OnProfilerFrameChanged, self);
    self->Run();
    return nullptr;
}

void Dispatcher::Run()
{
    double delay = 0.0;
    while (!m_Thread.IsQuitSignaled())
    {
        uint32_t frame = m_PendingFrame.load(std::memory_order_acquire);
        if (frame != kNoPendingFrame)
        {
            profiler_start_new_frame_separate_thread(frame);
            // A newer frame stored meanwhile survives.
            m_PendingFrame.compare_exchange_strong(frame, kNoPendingFrame, std::memory_order_acq_rel);
        }
        if (DispatchSingleBuffer())
            continue;
        if (WritePendingBuffers())
        {
            // The dispatcher's own idle time is no use in a capture.
            m_WakeUp.WaitForSignalUnprofiled();
            delay = 0.0;
            continue;
        }
        // Some stream still holds unwritten buffers: retry, backing off up to 5 ms.
        Thread::Sleep(delay);
        if (delay < kMaxBackOffSeconds)
            delay += kBackOffStepSeconds;
    }
}
} // namespace profiling
