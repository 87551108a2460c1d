#include "Runtime/Network/SocketStream.h"

#include <cerrno>
#include <sys/socket.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkTime.h"

SocketStream::SocketStream(int descriptor, bool blocking) : Socket(descriptor, blocking)
{
    if (!SetBlocking(blocking))
    {
        ErrorString("Unable to set blocking mode for socket stream, shutting down socket!");
        Shutdown();
    }
}

SocketStream::~SocketStream() = default;

bool SocketStream::TimedOutError()
{
    return errno == ETIMEDOUT;
}

long SocketStream::SendToSocket(const void* data, uint32_t length, int flags)
{
    if (length == 0)
        return 0;
    const long result = send(m_SocketHandle, data, length, m_SendFlags | flags);
    if (result < 0 && !IsTransientError(errno))
        OnSocketError();
    return result;
}

long SocketStream::RecvFromSocket(void* buffer, uint32_t size, int flags)
{
    if (size == 0)
        return 0;
    const long result = recv(m_SocketHandle, buffer, size, flags);
    if (result == 0)
        Shutdown();
    else if (result < 0 && !IsTransientError(errno))
        OnSocketError();
    return result;
}

long SocketStream::Send(const void* data, uint32_t length)
{
    return SendToSocket(data, length);
}

long SocketStream::Recv(void* buffer, uint32_t size)
{
    return RecvFromSocket(buffer, size);
}

bool SocketStream::Shutdown()
{
    bool expected = true;
    if (!m_IsConnected.compare_exchange_strong(expected, false))
        return false;
    // ENOTCONN is expected: the peer may have reset the connection already.
    CheckError(shutdown(m_SocketHandle, SHUT_RDWR), nullptr, ENOTCONN);
    return true;
}

void SocketStream::OnSocketError()
{
    Shutdown();
}

bool SocketStream::CheckForTimeOut(bool forReceive, uint64_t startNanoseconds, int timeoutMs)
{
    if (timeoutMs <= 0)
        return false;
    const WaitResult result = forReceive ? WaitForAvailableRecvData(timeoutMs) : WaitForAvailableSendBuffer(timeoutMs);
    return result == kWaitTimedOut || result == kWaitPeerClosed;
}

bool SocketStream::SendAll(const void* data, uint32_t length, int timeoutMs)
{
    const uint64_t start = timeoutMs > 0 ? network::GetTimeNanoseconds() : 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t sent = 0;
    while (sent < length)
    {
        if (!IsConnected() || IsArtificiallyConnected())
            return false;
        if (CheckForTimeOut(false, start, timeoutMs))
            return false;
        // With a time-out a blocking send must not wait for more than the space it was told of.
        const long result =
            timeoutMs > 0 ? SendToSocket(bytes + sent, length - sent, MSG_DONTWAIT) : Send(bytes + sent, length - sent);
        if (result < 0)
        {
            if (!IsTransientError(errno))
                return false;
            continue;
        }
        sent += static_cast<uint32_t>(result);
    }
    return true;
}

bool SocketStream::RecvAll(void* buffer, uint32_t length, int timeoutMs)
{
    const uint64_t start = timeoutMs > 0 ? network::GetTimeNanoseconds() : 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t received = 0;
    while (received < length)
    {
        if (!IsConnected())
            return false;
        if (CheckForTimeOut(true, start, timeoutMs))
            return false;
        const long result = timeoutMs > 0 ? RecvFromSocket(bytes + received, length - received, MSG_DONTWAIT)
                                          : Recv(bytes + received, length - received);
        if (result < 0)
        {
            if (!IsTransientError(errno))
                return false;
            continue;
        }
        received += static_cast<uint32_t>(result);
    }
    return true;
}
