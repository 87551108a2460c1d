#include "External/platkit/Platkit_SocketInternal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <netinet/in.h>

#include "External/platkit/Platkit_ErrorStateReport.h"

namespace OxlenClassic
{
int Platkit_Socket_Descriptor(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState)
{
    if (socket < 0 || socket > INT_MAX)
    {
        Platkit_ErrorState_RaiseInvalidArgument(errorState);
        return -1;
    }
    return static_cast<int>(socket);
}

bool Platkit_Socket_ToSystemAddress(const Platkit_NetworkAddress* address, sockaddr_storage& storage, socklen_t& length,
                                    Platkit_ErrorState* errorState)
{
    storage = sockaddr_storage{};
    if (address != nullptr && address->family == Platkit_NetworkAddress_Family::IPv4)
    {
        sockaddr_in* ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
        ipv4->sin_family = AF_INET;
        memcpy(&ipv4->sin_port, address->port, sizeof(ipv4->sin_port));
        memcpy(&ipv4->sin_addr, address->data, sizeof(ipv4->sin_addr));
        length = sizeof(sockaddr_in);
        return true;
    }
    if (address != nullptr && address->family == Platkit_NetworkAddress_Family::IPv6)
    {
        sockaddr_in6* ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
        ipv6->sin6_family = AF_INET6;
        memcpy(&ipv6->sin6_port, address->port, sizeof(ipv6->sin6_port));
        memcpy(&ipv6->sin6_addr, address->data, sizeof(ipv6->sin6_addr));
        ipv6->sin6_scope_id = address->ipv6ScopeId;
        length = sizeof(sockaddr_in6);
        return true;
    }
    Platkit_ErrorState_RaiseInvalidArgument(errorState);
    return false;
}

bool Platkit_Socket_FromSystemAddress(const sockaddr_storage& storage, socklen_t length,
                                      Platkit_NetworkAddress* address)
{
    *address = Platkit_NetworkAddress{};
    if (storage.ss_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in)))
    {
        const sockaddr_in* ipv4 = reinterpret_cast<const sockaddr_in*>(&storage);
        memcpy(address->data, &ipv4->sin_addr, sizeof(ipv4->sin_addr));
        memcpy(address->port, &ipv4->sin_port, sizeof(ipv4->sin_port));
        address->family = Platkit_NetworkAddress_Family::IPv4;
        return true;
    }
    if (storage.ss_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6)))
    {
        const sockaddr_in6* ipv6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        memcpy(address->data, &ipv6->sin6_addr, sizeof(ipv6->sin6_addr));
        memcpy(address->port, &ipv6->sin6_port, sizeof(ipv6->sin6_port));
        address->family = Platkit_NetworkAddress_Family::IPv6;
        address->ipv6ScopeId = ipv6->sin6_scope_id;
        return true;
    }
    return false;
}

Platkit_ErrorCode Platkit_Socket_ErrorCodeFromErrno(int errorNumber)
{
    switch (errorNumber)
    {
        case EPERM:
        case EBADF:
        case EACCES:
        case EFAULT:
        case EINVAL:
        case EALREADY:
        case ENOTSOCK:
        case EDESTADDRREQ:
        case EPROTOTYPE:
        case EAFNOSUPPORT:
        case ENETDOWN:
        case ENETUNREACH:
        case EISCONN:
        case ENOTCONN:
        case EOPNOTSUPP:
            return Platkit_ErrorCode::InvalidArgument;
        case ENODEV:
        case EADDRNOTAVAIL:
        case ETIMEDOUT:
        case ECONNREFUSED:
        case EHOSTDOWN:
        case EHOSTUNREACH:
            return Platkit_ErrorCode::AddressUnreachable;
        case EPIPE:
        case ECONNRESET:
            return Platkit_ErrorCode::Disconnected;
        case EMSGSIZE:
            return Platkit_ErrorCode::InvalidBufferSize;
        case EADDRINUSE:
            return Platkit_ErrorCode::AddressInUse;
        default:
            return Platkit_ErrorCode::UnexpectedError;
    }
}

void Platkit_Socket_RaiseErrno(Platkit_ErrorState* errorState, int errorNumber)
{
    Platkit_ErrorState_RaiseErrno(errorState, Platkit_Socket_ErrorCodeFromErrno(errorNumber), errorNumber);
}
} // namespace OxlenClassic
