// Sending and receiving on TCP and UDP sockets. Sends never raise SIGPIPE: a closed peer is
// reported as Disconnected instead of ending the process.
#include <cerrno>
#include <sys/socket.h>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_Socket.h"
#include "External/platkit/Platkit_SocketInternal.h"

namespace OxlenClassic
{
namespace
{
bool IsBufferValid(const void* data, uint32_t length)
{
    return data != nullptr || length == 0;
}

// A datagram refused for now (would block, filtered, no buffer space) ends the send quietly.
bool IsSendRetryLater(int errorNumber)
{
    return errorNumber == EAGAIN || errorNumber == EPERM || errorNumber == ENOBUFS;
}
} // namespace

uint32_t Platkit_Socket_UDP_Send(Platkit_Socket_Handle socket, Platkit_Socket_Message messages[],
                                 uint32_t messagesCount, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return 0;
    if (messages == nullptr && messagesCount != 0)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }

    uint32_t sent = 0;
    for (; sent < messagesCount; ++sent)
    {
        const Platkit_Socket_Message& message = messages[sent];
        sockaddr_storage storage;
        socklen_t length;
        if (!IsBufferValid(message.data, message.dataLen))
        {
            Platkit_ErrorState_RaiseInvalidArgument(errorState);
            break;
        }
        if (!Platkit_Socket_ToSystemAddress(message.address, storage, length, errorState))
            break;
        const ssize_t result = sendto(descriptor, message.data, message.dataLen, MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&storage), length);
        if (result == -1)
        {
            if (!IsSendRetryLater(errno))
                Platkit_Socket_RaiseErrno(errorState, errno);
            break;
        }
        if (static_cast<size_t>(result) != message.dataLen)
        {
            Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::UnexpectedError);
            break;
        }
    }
    return sent;
}

uint32_t Platkit_Socket_TCP_Send(Platkit_Socket_Handle socket, const void* data, uint32_t dataLen,
                                 Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return 0;
    if (!IsBufferValid(data, dataLen))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    const ssize_t result = send(descriptor, data, dataLen, MSG_NOSIGNAL);
    if (result == -1)
    {
        if (errno != EAGAIN && errno != ENOBUFS)
            Platkit_Socket_RaiseErrno(errorState, errno);
        return 0;
    }
    return static_cast<uint32_t>(result);
}

uint32_t Platkit_Socket_UDP_Recv(Platkit_Socket_Handle socket, Platkit_Socket_Message messages[],
                                 uint32_t messagesCount, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return 0;
    if (messages == nullptr && messagesCount != 0)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }

    uint32_t received = 0;
    for (; received < messagesCount; ++received)
    {
        Platkit_Socket_Message& message = messages[received];
        if (!IsBufferValid(message.data, message.dataLen))
        {
            Platkit_ErrorState_RaiseInvalidArgument(errorState);
            break;
        }
        sockaddr_storage storage = {};
        socklen_t length = sizeof(storage);
        // Without MSG_TRUNC the result never exceeds the buffer: a longer datagram is cut.
        const ssize_t result =
            recvfrom(descriptor, message.data, message.dataLen, 0, reinterpret_cast<sockaddr*>(&storage), &length);
        if (result == -1)
        {
            if (errno != EAGAIN)
                Platkit_Socket_RaiseErrno(errorState, errno);
            break;
        }
        message.dataLen = static_cast<uint32_t>(result);
        // A sender of another family (none on these sockets) would leave the address Invalid.
        if (message.address != nullptr)
            Platkit_Socket_FromSystemAddress(storage, length, message.address);
    }
    return received;
}

uint32_t Platkit_Socket_TCP_Recv(Platkit_Socket_Handle socket, void* data, uint32_t dataLen,
                                 Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return 0;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return 0;
    if (!IsBufferValid(data, dataLen))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return 0;
    }
    const ssize_t result = recv(descriptor, data, dataLen, 0);
    if (result == -1)
    {
        if (errno != EAGAIN)
            Platkit_Socket_RaiseErrno(errorState, errno);
        return 0;
    }
    if (result == 0 && dataLen != 0)
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::Disconnected);
    return static_cast<uint32_t>(result);
}
} // namespace OxlenClassic
