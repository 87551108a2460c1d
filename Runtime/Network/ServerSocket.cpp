#include "Runtime/Network/ServerSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/NetworkUtility.h"

ServerSocket::ServerSocket(int family, int type, int protocol) : Socket(family, type, protocol)
{
    SetReuseAddress(true);
}

ServerSocket::ListenResult ServerSocket::StartListening(const char* ip, uint16_t port, bool blocking)
{
    sockaddr_in address;
    if (!MakeIPv4Address(ip, port, address))
    {
        // Nothing can be bound to a text that is no IPv4 address.
        errno = EADDRNOTAVAIL;
        return kListenBindFailed;
    }
    return StartListening(address, blocking);
}

ServerSocket::ListenResult ServerSocket::StartListening(const sockaddr_in& address, bool blocking)
{
    if (m_IsListening)
    {
        ErrorString("already listening");
        return kListenAlreadyListening;
    }
    if (!SetBlocking(blocking))
        return kListenBlockingModeFailed;
    if (CheckError(bind(m_SocketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address))))
        return kListenBindFailed;
    if (CheckError(listen(m_SocketHandle, 5)))
        return kListenFailed;
    m_IsListening = true;
    return kListenOk;
}

int ServerSocket::GetPort() const
{
    sockaddr_in address;
    socklen_t length = sizeof(address);
    if (getsockname(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return -1;
    return ntohs(address.sin_port);
}

int ServerSocket::Accept()
{
    sockaddr_in address;
    return Accept(address);
}

int ServerSocket::Accept(sockaddr_in& address)
{
    socklen_t length = sizeof(address);
    memset(&address, 0, sizeof(address));
    const int descriptor = accept4(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    CheckError(descriptor, nullptr, EAGAIN);
    return descriptor;
}
