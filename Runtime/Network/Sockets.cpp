#include "Runtime/Network/Sockets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/Core/Format/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// poll() rather than select(): select cannot watch descriptors numbered FD_SETSIZE or above.
int PollOne(int descriptor, short events, int timeoutMs, short& revents)
{
    pollfd entry = {descriptor, events, 0};
    const int result = poll(&entry, 1, timeoutMs);
    revents = entry.revents;
    return result;
}

// PollOne that resumes after a signal with what is left of the time-out.
int PollOneUninterrupted(int descriptor, short events, int timeoutMs)
{
    const uint64_t start = network::GetTimeNanoseconds();
    int remaining = timeoutMs;
    for (;;)
    {
        short revents = 0;
        const int ready = PollOne(descriptor, events, remaining, revents);
        if (ready >= 0 || errno != EINTR)
            return ready;
        if (timeoutMs >= 0)
        {
            remaining = timeoutMs - static_cast<int>(network::GetElapsedMilliseconds(start));
            if (remaining < 0)
                remaining = 0;
        }
    }
}

// The identifier of a connect error: CRC-32 of the address bytes, four zero bytes and the port,
// so that repeated failures to one address are recognised as one message.
int32_t AddressIdentifier(const sockaddr_in& address)
{
    uint8_t bytes[10] = {};
    memcpy(bytes, &address.sin_addr, 4);
    memcpy(bytes + 8, &address.sin_port, 2);
    return static_cast<int32_t>(CRCDone(CRCFeed(CRCBegin(), bytes, sizeof(bytes))));
}
} // namespace

Socket::Socket(int family, int type, int protocol)
    : m_SocketHandle(socket(family, type | SOCK_CLOEXEC, protocol)), m_IsBlocking(true)
{
    SetIgnoreSIGPIPE(true);
}

Socket::Socket(int descriptor, bool blocking) : m_SocketHandle(descriptor), m_IsBlocking(blocking)
{
    SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    Close(m_SocketHandle);
}

bool Socket::CheckError(long result, const char* message, int expectedError, int* outErrno, core::string* outText)
{
    if (result >= 0)
    {
        if (outErrno != nullptr)
            *outErrno = 0;
        return false;
    }
    const int error = errno;
    if (outErrno != nullptr)
        *outErrno = error;
    if (error == expectedError)
        return false;
    if (message != nullptr && outText != nullptr)
        *outText = core::Format("Socket: {0}, error: {1}({2})", message, strerror(error), error);
    return true;
}

bool Socket::SetReuseAddress(bool reuse)
{
    const int value = reuse ? 1 : 0;
    return !CheckError(setsockopt(m_SocketHandle, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)));
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    // Linux has no SO_NOSIGPIPE; the per-call flag does the same.
    m_SendFlags = ignore ? (m_SendFlags | MSG_NOSIGNAL) : (m_SendFlags & ~MSG_NOSIGNAL);
    return true;
}

bool Socket::SetBlocking(bool blocking)
{
    const int flags = fcntl(m_SocketHandle, F_GETFL, 0);
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (flags < 0 || fcntl(m_SocketHandle, F_SETFL, wanted) < 0)
    {
        ErrorString("failed to set blocking mode");
        return false;
    }
    m_IsBlocking = blocking;
    return true;
}

long Socket::Send(const void* data, size_t length, const sockaddr* destination, uint32_t destinationLength)
{
    if (destination != nullptr)
        return sendto(m_SocketHandle, data, length, m_SendFlags, destination, destinationLength);
    return send(m_SocketHandle, data, length, m_SendFlags);
}

long Socket::Recv(void* buffer, size_t size, sockaddr* source, uint32_t* sourceLength)
{
    if (source != nullptr && sourceLength != nullptr)
    {
        socklen_t length = *sourceLength;
        const long result = recvfrom(m_SocketHandle, buffer, size, 0, source, &length);
        *sourceLength = length;
        return result;
    }
    return recv(m_SocketHandle, buffer, size, 0);
}

int Socket::GetError()
{
    return errno;
}

bool Socket::WouldBlockError()
{
    const int error = errno;
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

bool Socket::InterruptedError()
{
    return errno == EINTR;
}

bool Socket::IsTransientError(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == ETIMEDOUT;
}

void Socket::Close(int descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
}

int Socket::Connect(const char* ip, uint16_t port, int timeoutMs, bool polling, bool logErrors)
{
    sockaddr_in address;
    if (!MakeIPv4Address(ip, port, address))
    {
        if (logErrors && !polling)
            ErrorString(core::Format("Socket: invalid IPv4 address '{0}'", ip != nullptr ? ip : "").c_str());
        return -1;
    }
    return Connect(address, timeoutMs, polling, logErrors);
}

int Socket::Connect(const char* ip, uint16_t port, int timeoutMs, bool polling, core::string& errorText)
{
    sockaddr_in address;
    if (!MakeIPv4Address(ip, port, address))
    {
        errorText = core::Format("Socket: invalid IPv4 address '{0}'", ip != nullptr ? ip : "");
        return -1;
    }
    return Connect(address, timeoutMs, polling, errorText);
}

int Socket::Connect(const sockaddr_in& address, int timeoutMs, bool polling, bool logErrors)
{
    core::string errorText;
    const int descriptor = Connect(address, timeoutMs, polling, errorText);
    if (descriptor < 0 && logErrors && !polling && !errorText.empty())
        DebugStringToFile(errorText.c_str(), __FILE__, __LINE__, -1, kLogModeError, 0, AddressIdentifier(address));
    return descriptor;
}

int Socket::Connect(const sockaddr_in& address, int timeoutMs, bool polling, core::string& errorText)
{
    errorText.clear();
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
    {
        errorText = "failed to create socket";
        return -1;
    }
    const int flags = fcntl(descriptor, F_GETFL, 0);
    if ((flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) && !polling)
        ErrorString("Socket: Unable to set blocking mode");

    bool failed = CheckError(connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                             "connect failed", EINPROGRESS, nullptr, &errorText);
    if (!failed && timeoutMs != -1)
    {
        failed = CheckError(PollAsyncConnection(descriptor, timeoutMs), "connect failed", 0, nullptr, &errorText);
        if (failed && errno == EINPROGRESS && polling)
            errorText.clear();
    }
    if (failed)
    {
        Close(descriptor);
        return -1;
    }
    return descriptor;
}

int Socket::PollAsyncConnection(int descriptor, int timeoutMs)
{
    short revents = 0;
    // A time-out of 0 still gives the connection a moment (select's 10 microseconds, rounded up).
    const int ready = PollOne(descriptor, POLLOUT | POLLPRI, timeoutMs == 0 ? 1 : timeoutMs, revents);
    if (ready < 0)
        return -1;
    if (ready == 0)
    {
        errno = EINPROGRESS;
        return -1;
    }
    const bool writable = (revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    const bool exceptional = (revents & POLLPRI) != 0;
    if (writable && exceptional)
        return -1;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        return -1;
    errno = error;
    return error == 0 ? 0 : -1;
}

Socket::WaitResult Socket::WaitForAvailableRecvData(int timeoutMs)
{
    const int ready = PollOneUninterrupted(m_SocketHandle, POLLIN, timeoutMs);
    if (ready > 0)
        return kWaitReady;
    if (ready == 0)
    {
        uint8_t byte;
        if (!m_IsBlocking && recv(m_SocketHandle, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return kWaitPeerClosed;
        return kWaitTimedOut;
    }
    return IsTransientError(errno) ? kWaitTimedOut : kWaitError;
}

Socket::WaitResult Socket::WaitForAvailableSendBuffer(int timeoutMs)
{
    const int ready = PollOneUninterrupted(m_SocketHandle, POLLOUT, timeoutMs);
    if (ready > 0)
        return kWaitReady;
    if (ready == 0)
        return kWaitTimedOut;
    return IsTransientError(errno) ? kWaitTimedOut : kWaitError;
}
