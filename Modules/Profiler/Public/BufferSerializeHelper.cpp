#include "Modules/Profiler/Public/BufferSerializeHelper.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Spins between looks at an empty ring before the thread gives its time slice away: the producer
// may share the core.
constexpr uint32_t kSpinsBeforeYield = 64;
} // namespace

BufferSerializeState::BufferSerializeState(size_t size, const MemLabelId& label, FlushCallback callback, void* userData)
    : m_Label(label), m_Buffer(static_cast<uint8_t*>(OXLEN_MALLOC(label, size == 0 ? 1 : size))),
      m_Size(size == 0 ? 1 : size), m_Callback(callback), m_UserData(userData)
{
}

BufferSerializeState::~BufferSerializeState()
{
    OXLEN_FREE(m_Label, m_Buffer);
}

void BufferSerializeState::WriteToBufferArray(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_TotalBytes += size;
    while (size != 0)
    {
        const size_t room = m_Size - m_Position;
        const size_t step = size < room ? size : room;
        memcpy(m_Buffer + m_Position, bytes, step);
        m_Position += step;
        bytes += step;
        size -= step;
        if (m_Position == m_Size)
            FlushBuffer();
    }
}

void BufferSerializeState::FlushBuffer()
{
    if (m_Position == 0)
        return;
    if (m_Callback != nullptr)
        m_Callback(m_Buffer, m_Position, m_UserData);
    m_Position = 0;
}

BufferDeserializeState::BufferDeserializeState(size_t size, const MemLabelId& label)
    : m_Label(label), m_Ring(static_cast<uint8_t*>(OXLEN_MALLOC(label, size == 0 ? 1 : size))),
      m_RingSize(size == 0 ? 1 : size)
{
}

BufferDeserializeState::~BufferDeserializeState()
{
    OXLEN_FREE(m_Label, m_Ring);
}

size_t BufferDeserializeState::Write(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint64_t write = m_WriteCounter.load(std::memory_order_relaxed);
    const uint64_t read = m_ReadCounter.load(std::memory_order_acquire);
    const size_t room = m_RingSize - static_cast<size_t>(write - read);
    const size_t total = size < room ? size : room;
    size_t done = 0;
    while (done < total)
    {
        const size_t position = static_cast<size_t>((write + done) % m_RingSize);
        const size_t toEnd = m_RingSize - position;
        const size_t step = total - done < toEnd ? total - done : toEnd;
        memcpy(m_Ring + position, bytes + done, step);
        done += step;
    }
    m_WriteCounter.store(write + total, std::memory_order_release);
    return total;
}

BufferDeserializeState::ReadResult BufferDeserializeState::ReadFromBufferArray(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    uint32_t spins = 0;
    while (done < size)
    {
        if (IsInvalid())
            return kReadInvalid;
        const uint64_t read = m_ReadCounter.load(std::memory_order_relaxed);
        // The finished flag is read before the counter: bytes published before Finish are seen.
        const bool finished = m_Finished.load(std::memory_order_acquire);
        const uint64_t write = m_WriteCounter.load(std::memory_order_acquire);
        if (write == read)
        {
            if (finished)
                return kReadShort;
            if (++spins % kSpinsBeforeYield == 0)
                CurrentThread::Yield();
            else
                Thread::YieldProcessor();
            continue;
        }
        const size_t position = static_cast<size_t>(read % m_RingSize);
        size_t step = static_cast<size_t>(write - read);
        if (step > size - done)
            step = size - done;
        if (step > m_RingSize - position)
            step = m_RingSize - position;
        memcpy(bytes + done, m_Ring + position, step);
        done += step;
        m_ReadCounter.fetch_add(step, std::memory_order_release);
    }
    return kReadComplete;
}

char* BufferDeserializeState::ReadFromBufferAndAllocateString(const MemLabelId& label)
{
    uint32_t length = 0;
    if (ReadFromBuffer(length) != kReadComplete)
        return nullptr;
    char* text = static_cast<char*>(OXLEN_MALLOC_NULL(label, size_t(length) + 1));
    if (text == nullptr)
        return nullptr;
    if (ReadFromBufferArray(text, length) != kReadComplete)
    {
        OXLEN_FREE(label, text);
        return nullptr;
    }
    text[length] = '\0';
    return text;
}
