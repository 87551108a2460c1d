// Socket life cycle: creation, binding, connecting, listening, accepting and closing.
#include "External/platkit/Platkit_Socket.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_SocketInternal.h"

namespace OxlenClassic
{
namespace
{
constexpr int kListenBacklog = 128;

bool SetNonBlocking(int descriptor)
{
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != -1;
}

bool SetOption(int descriptor, int level, int option)
{
    const int enabled = 1;
    return setsockopt(descriptor, level, option, &enabled, sizeof(enabled)) == 0;
}

// SOCK_STREAM or SOCK_DGRAM; 0 with the error stored when the query fails.
int SocketType(int descriptor, Platkit_ErrorState* errorState)
{
    int type = 0;
    socklen_t length = sizeof(type);
    if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0)
    {
        Platkit_Socket_RaiseErrno(errorState, errno);
        return 0;
    }
    return type;
}

// Address reuse lets a restarted server rebind at once. Port sharing is for datagram sockets
// only: on a stream socket it would let another socket of this user take over a listening port.
void EnableReuse(int descriptor, Platkit_ErrorState* errorState)
{
    if (!SetOption(descriptor, SOL_SOCKET, SO_REUSEADDR))
    {
        Platkit_Socket_RaiseErrno(errorState, errno);
        return;
    }
    // A system without port reuse is not an error.
    if (SocketType(descriptor, errorState) == SOCK_DGRAM && !SetOption(descriptor, SOL_SOCKET, SO_REUSEPORT) &&
        errno != ENOPROTOOPT)
        Platkit_Socket_RaiseErrno(errorState, errno);
}
} // namespace

Platkit_Socket_Handle Platkit_Socket_Create(Platkit_NetworkAddress_Family family, Platkit_Socket_Protocol protocol,
                                            Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_Socket_Handle_Invalid;
    const bool knownFamily =
        family == Platkit_NetworkAddress_Family::IPv4 || family == Platkit_NetworkAddress_Family::IPv6;
    const bool knownProtocol = protocol == Platkit_Socket_Protocol::UDP || protocol == Platkit_Socket_Protocol::TCP;
    if (!knownFamily || !knownProtocol)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return Platkit_Socket_Handle_Invalid;
    }

    const int domain = family == Platkit_NetworkAddress_Family::IPv4 ? AF_INET : AF_INET6;
    const bool udp = protocol == Platkit_Socket_Protocol::UDP;
    const int descriptor = socket(domain, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP);
    if (descriptor == -1)
    {
        const int errorNumber = errno;
        Platkit_ErrorState_RaiseErrno(errorState,
                                      errorNumber == EAFNOSUPPORT ? Platkit_ErrorCode::AddressFamilyNotSupported
                                                                  : Platkit_ErrorCode::UnexpectedError,
                                      errorNumber);
        return Platkit_Socket_Handle_Invalid;
    }
    const bool configured =
        SetNonBlocking(descriptor) && (domain != AF_INET6 || SetOption(descriptor, IPPROTO_IPV6, IPV6_V6ONLY));
    if (!configured)
    {
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::UnexpectedError, errno);
        close(descriptor);
        return Platkit_Socket_Handle_Invalid;
    }
    return descriptor;
}

void Platkit_Socket_Bind(Platkit_Socket_Handle socket, const Platkit_NetworkAddress* address,
                         Platkit_NetworkAddress_AddressReuse addressReuse, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    sockaddr_storage storage;
    socklen_t length;
    if (descriptor == -1 || !Platkit_Socket_ToSystemAddress(address, storage, length, errorState))
        return;
    if (addressReuse == Platkit_NetworkAddress_AddressReuse::Allow)
    {
        EnableReuse(descriptor, errorState);
        if (Platkit_ErrorState_HasError(errorState))
            return;
    }
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&storage), length) != 0)
        Platkit_Socket_RaiseErrno(errorState, errno);
}

void Platkit_Socket_TCP_Connect(Platkit_Socket_Handle socket, const Platkit_NetworkAddress* address,
                                Platkit_NetworkAddress_AddressReuse addressReuse, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    sockaddr_storage storage;
    socklen_t length;
    if (descriptor == -1 || !Platkit_Socket_ToSystemAddress(address, storage, length, errorState))
        return;
    if (SocketType(descriptor, errorState) != SOCK_STREAM)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    if (addressReuse == Platkit_NetworkAddress_AddressReuse::Allow)
    {
        EnableReuse(descriptor, errorState);
        if (Platkit_ErrorState_HasError(errorState))
            return;
    }
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&storage), length) == 0)
        return;
    const int errorNumber = errno;
    // The connection goes on in the background; Poll reports its end.
    if (errorNumber != EINPROGRESS && errorNumber != EAGAIN && errorNumber != EINTR)
        Platkit_Socket_RaiseErrno(errorState, errorNumber);
}

void Platkit_Socket_GetAddress(Platkit_Socket_Handle socket, Platkit_NetworkAddress* address,
                               Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return;
    if (address == nullptr)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    sockaddr_storage storage = {};
    socklen_t length = sizeof(storage);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    {
        Platkit_Socket_RaiseErrno(errorState, errno);
        return;
    }
    Platkit_NetworkAddress local;
    const bool known = Platkit_Socket_FromSystemAddress(storage, length, &local);
    if (!known || (local.port[0] == 0 && local.port[1] == 0))
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return;
    }
    *address = local;
}

void Platkit_Socket_TCP_Listen(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor != -1 && listen(descriptor, kListenBacklog) != 0)
        Platkit_Socket_RaiseErrno(errorState, errno);
}

Platkit_Socket_Handle Platkit_Socket_TCP_Accept(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return Platkit_Socket_Handle_Invalid;
    const int descriptor = Platkit_Socket_Descriptor(socket, errorState);
    if (descriptor == -1)
        return Platkit_Socket_Handle_Invalid;
    const int accepted = accept(descriptor, nullptr, nullptr);
    if (accepted == -1)
    {
        if (errno != EAGAIN)
            Platkit_Socket_RaiseErrno(errorState, errno);
        return Platkit_Socket_Handle_Invalid;
    }
    if (!SetNonBlocking(accepted))
    {
        Platkit_ErrorState_RaiseErrno(errorState, Platkit_ErrorCode::UnexpectedError, errno);
        close(accepted);
        return Platkit_Socket_Handle_Invalid;
    }
    return accepted;
}

void Platkit_Socket_Close(Platkit_Socket_Handle socket)
{
    if (socket >= 0 && socket <= INT_MAX)
        close(static_cast<int>(socket));
}
} // namespace OxlenClassic
