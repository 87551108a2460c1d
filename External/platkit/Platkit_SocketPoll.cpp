// Waiting for socket readiness with the system's poll.
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_InternalMemory.h"
#include "External/platkit/Platkit_Socket.h"
#include "External/platkit/Platkit_SocketInternal.h"

namespace OxlenClassic
{
namespace
{
// Polls of up to this many sockets need no heap.
constexpr uint32_t kInlineCount = 32;

constexpr uint32_t kReadWrite = Platkit_Socket_PollEvents_Readable | Platkit_Socket_PollEvents_Writable;

bool IsValidEntry(const Platkit_Socket_PollFd& entry)
{
    const bool mixesConnected =
        (entry.requestedEvents & Platkit_Socket_PollEvents_Connected) != 0 && (entry.requestedEvents & kReadWrite) != 0;
    return entry.handle >= 0 && entry.handle <= INT_MAX && entry.errorState != nullptr && !mixesConnected;
}

short SystemEvents(uint32_t requested)
{
    const bool readable = (requested & Platkit_Socket_PollEvents_Readable) != 0;
    if ((requested & (Platkit_Socket_PollEvents_Writable | Platkit_Socket_PollEvents_Connected)) != 0)
        return static_cast<short>(POLLOUT | (readable ? POLLIN : 0));
    return readable ? POLLIN : 0;
}

void RaisePendingError(int descriptor, Platkit_ErrorState* errorState)
{
    int pending = 0;
    socklen_t length = sizeof(pending);
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        pending = errno;
    Platkit_Socket_RaiseErrno(errorState, pending);
}

void ReportEntry(Platkit_Socket_PollFd& entry, const pollfd& polled)
{
    if ((polled.revents & POLLERR) != 0)
        RaisePendingError(polled.fd, entry.errorState);
    if ((polled.revents & POLLHUP) != 0)
        Platkit_ErrorState_RaiseError(entry.errorState, Platkit_ErrorCode::Disconnected);
    if ((polled.revents & POLLNVAL) != 0)
        Platkit_ErrorState_RaiseInvalidArgument(entry.errorState);

    const bool canRead = (polled.revents & POLLIN) != 0;
    const bool canWrite = (polled.revents & POLLOUT) != 0;
    uint32_t result = 0;
    if ((entry.requestedEvents & Platkit_Socket_PollEvents_Readable) != 0 && canRead)
        result |= Platkit_Socket_PollEvents_Readable;
    if ((entry.requestedEvents & Platkit_Socket_PollEvents_Writable) != 0 && canWrite)
        result |= Platkit_Socket_PollEvents_Writable;
    if ((entry.requestedEvents & Platkit_Socket_PollEvents_Connected) != 0 && canWrite &&
        !Platkit_ErrorState_HasError(entry.errorState))
        result |= Platkit_Socket_PollEvents_Connected;
    entry.resultEvents = result;
}
} // namespace

void Platkit_Socket_Poll(Platkit_Socket_PollFd* sockets, uint32_t socketsCount, uint32_t timeoutInMilliseconds,
                         Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (sockets == nullptr && socketsCount != 0)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    for (uint32_t i = 0; i < socketsCount; ++i)
    {
        if (!IsValidEntry(sockets[i]))
        {
            Platkit_ErrorState_RaiseInvalidArgument(errorState);
            return;
        }
    }

    pollfd inlineEntries[kInlineCount];
    pollfd* entries = inlineEntries;
    if (socketsCount > kInlineCount)
        entries = static_cast<pollfd*>(Platkit_Internal_Memory_Allocate(sizeof(pollfd) * socketsCount));
    for (uint32_t i = 0; i < socketsCount; ++i)
        entries[i] = pollfd{static_cast<int>(sockets[i].handle), SystemEvents(sockets[i].requestedEvents), 0};

    // poll takes a signed timeout, where negative means forever.
    const int timeout = timeoutInMilliseconds > INT_MAX ? INT_MAX : static_cast<int>(timeoutInMilliseconds);
    if (poll(entries, socketsCount, timeout) == -1)
        Platkit_Socket_RaiseErrno(errorState, errno);
    else
        for (uint32_t i = 0; i < socketsCount; ++i)
            ReportEntry(sockets[i], entries[i]);

    if (entries != inlineEntries)
        Platkit_Internal_Memory_Free(entries);
}
} // namespace OxlenClassic
