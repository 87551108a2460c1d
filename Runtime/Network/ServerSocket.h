#pragma once
// A listening TCP socket (IPv4). Address reuse is on, so that a restarted player can listen
// again while old connections linger in TIME_WAIT; port reuse (SO_REUSEPORT) is never set, so a
// second listener cannot take over a port that is in use.
#include <cstdint>

#include "Runtime/Network/Sockets.h"

class ServerSocket : public Socket
{
public:
    // Results of StartListening.
    enum ListenResult
    {
        kListenOk = 0,
        kListenBlockingModeFailed = 4,
        kListenBindFailed = 6,
        kListenFailed = 7,
        kListenAlreadyListening = 8,
    };

    ServerSocket(int family, int type, int protocol);

    // Binds and listens with a backlog of 5. A port of 0 takes a free port (GetPort tells which).
    ListenResult StartListening(const char* ip, uint16_t port, bool blocking);
    ListenResult StartListening(const sockaddr_in& address, bool blocking);
    bool IsListening() const { return m_IsListening; }

    // The bound port, -1 on failure.
    int GetPort() const;

    // A new descriptor, or -1; on a non-blocking socket with nobody waiting that is no error.
    int Accept();
    int Accept(sockaddr_in& address);

private:
    bool m_IsListening = false;
};
