#include "Runtime/Network/BufferedSocketStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Runtime/Network/NetworkTime.h"

namespace
{
constexpr size_t kInitialRingSize = 1024;
constexpr size_t kMaxPumpSize = 0x40000;
} // namespace

BufferedSocketStream::BufferedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize,
                                           const MemLabelId& label)
    : SocketStream(descriptor, false), m_SendBuffer(kInitialRingSize, sendBufferMaxSize, label),
      m_RecvBuffer(kInitialRingSize, recvBufferMaxSize, label)
{
}

BufferedSocketStream::~BufferedSocketStream() = default;

bool BufferedSocketStream::IsConnected() const
{
    return IsSocketConnected() || (m_IsArtificiallyConnected.load() && m_RecvBuffered.load() != 0);
}

long BufferedSocketStream::Send(const void* data, uint32_t length)
{
    if (!IsSocketConnected())
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t queued = 0;
    while (queued < length)
    {
        size_t count = length - queued;
        unsigned char* slots = m_SendBuffer.write_ptr(count);
        if (count == 0)
            break;
        memcpy(slots, bytes + queued, count);
        m_SendBuffered.fetch_add(count);
        m_SendBuffer.write_commit(count);
        queued += static_cast<uint32_t>(count);
    }
    return queued;
}

long BufferedSocketStream::Recv(void* buffer, uint32_t size)
{
    if (!IsSocketConnected() && !m_IsArtificiallyConnected.load())
        return -1;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t taken = 0;
    while (taken < size)
    {
        size_t count = size - taken;
        const unsigned char* stored = m_RecvBuffer.read_ptr(count);
        if (count == 0)
            break;
        memcpy(bytes + taken, stored, count);
        m_RecvBuffer.read_commit(count);
        m_RecvBuffered.fetch_sub(count);
        taken += static_cast<uint32_t>(count);
    }
    if (taken != 0)
        return taken;
    if (m_IsArtificiallyConnected.load())
        Shutdown();
    errno = EINPROGRESS;
    return -1;
}

const void* BufferedSocketStream::ReadPtr_RecvBuffer(uint32_t& length)
{
    size_t count = UINT32_MAX;
    const unsigned char* stored = m_RecvBuffer.read_ptr(count);
    length = static_cast<uint32_t>(count);
    return stored;
}

void BufferedSocketStream::ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length)
{
    m_RecvBuffer.read_commit(length);
    m_RecvBuffered.fetch_sub(length);
}

bool BufferedSocketStream::Shutdown()
{
    m_IsArtificiallyConnected.store(m_RecvBuffered.load() != 0);
    return SocketStream::Shutdown();
}

void BufferedSocketStream::OnSocketError()
{
    Shutdown();
}

void BufferedSocketStream::Terminate()
{
    Shutdown();
    m_IsArtificiallyConnected.store(false);
}

bool BufferedSocketStream::IsRecvBufferFull()
{
    size_t count = 1;
    m_RecvBuffer.write_ptr(count);
    return count == 0;
}

long BufferedSocketStream::FillRecvbuffer()
{
    size_t count = kMaxPumpSize;
    unsigned char* slots = m_RecvBuffer.write_ptr(count);
    if (count == 0)
        return 0;
    const long result = RecvFromSocket(slots, static_cast<uint32_t>(count));
    if (result > 0)
    {
        m_RecvBuffered.fetch_add(static_cast<size_t>(result));
        m_RecvBuffer.write_commit(static_cast<size_t>(result));
    }
    return result;
}

long BufferedSocketStream::FlushSendbuffer()
{
    size_t count = kMaxPumpSize;
    const unsigned char* stored = m_SendBuffer.read_ptr(count);
    if (count == 0)
        return 0;
    const long result = SendToSocket(stored, static_cast<uint32_t>(count));
    if (result > 0)
    {
        m_SendBuffer.read_commit(static_cast<size_t>(result));
        m_SendBuffered.fetch_sub(static_cast<size_t>(result));
    }
    return result;
}

bool BufferedSocketStream::Poll(int mode, int timeoutMs)
{
    if (!IsConnected())
        return false;
    Mutex::AutoLock lock(m_PollMutex);
    const uint64_t start = network::GetTimeNanoseconds();
    bool movedEverywhere;
    do
    {
        movedEverywhere = true;
        if ((mode & kPollReceive) != 0)
        {
            const long result = FillRecvbuffer();
            if (result < 0 && !IsConnected() && !TimedOutError())
                return false;
            movedEverywhere = movedEverywhere && result > 0;
        }
        if ((mode & kPollSend) != 0)
        {
            const long result = FlushSendbuffer();
            if (result < 0 && !IsConnected() && !TimedOutError())
                return false;
            movedEverywhere = movedEverywhere && result > 0;
        }
    } while (movedEverywhere && IsSocketConnected() &&
             network::GetElapsedMilliseconds(start) < static_cast<uint64_t>(std::max(timeoutMs, 0)));
    return IsConnected();
}

bool BufferedSocketStream::SendAll(const void* data, uint32_t length, int timeoutMs)
{
    const uint64_t start = network::GetTimeNanoseconds();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t queued = 0;
    while (queued < length)
    {
        if (!IsConnected() || IsArtificiallyConnected() || network::IsOutOfTime(start, timeoutMs))
            return false;
        const long result = Send(bytes + queued, length - queued);
        if (result < 0)
            return false;
        queued += static_cast<uint32_t>(result);
        if (!Poll(kPollSend, 1))
            return false;
    }
    if (timeoutMs <= 0)
        return true;
    while (!IsSendBufferEmpty())
    {
        if (!IsConnected() || IsArtificiallyConnected() || network::IsOutOfTime(start, timeoutMs))
            return false;
        if (!Poll(kPollSend, 1))
            return false;
    }
    return true;
}

bool BufferedSocketStream::RecvAll(void* buffer, uint32_t length, int timeoutMs)
{
    const uint64_t start = network::GetTimeNanoseconds();
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t received = 0;
    while (received < length)
    {
        if (!IsConnected())
            return false;
        if (network::IsOutOfTime(start, timeoutMs))
            return false;
        const long result = Recv(bytes + received, length - received);
        if (result > 0)
        {
            received += static_cast<uint32_t>(result);
            continue;
        }
        if (!WouldBlockError())
            return false;
        if (!Poll(kPollAll, 1) && IsRecvBufferEmpty())
            return false;
    }
    return true;
}
