#pragma once
// A BSD socket (IPv4) with the error reporting of the development connection. The socket owns
// its descriptor and closes it when destroyed. Writes to a peer that has gone return an error
// instead of raising SIGPIPE: every send carries MSG_NOSIGNAL.
//
// Any thread may use a socket; one socket is not meant to be used by two threads at once, except
// for one thread receiving while another sends (the threaded socket stream does that).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct sockaddr;
struct sockaddr_in;

class Socket
{
public:
    // Results of the waits for readable data and for send space.
    enum WaitResult
    {
        kWaitReady = 0,
        kWaitTimedOut = 1,
        kWaitError = 4,
        kWaitPeerClosed = 5,
    };

    // A new socket of the given kind; the descriptor is -1 when the system refused it.
    Socket(int family, int type, int protocol);
    // Takes over a connected or accepted descriptor.
    Socket(int descriptor, bool blocking);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int GetDescriptor() const { return m_SocketHandle; }

    // True when `result` is an error: a negative result whose error number is not
    // `expectedError`. The error number goes to outErrno (0 when there is no error); with both
    // `message` and `outText`, outText becomes "Socket: <message>, error: <text>(<number>)".
    static bool CheckError(long result, const char* message = nullptr, int expectedError = 0, int* outErrno = nullptr,
                           core::string* outText = nullptr);

    bool SetReuseAddress(bool reuse);
    bool SetIgnoreSIGPIPE(bool ignore);
    // Sets or clears O_NONBLOCK; on failure logs "failed to set blocking mode" and keeps the mode.
    bool SetBlocking(bool blocking);
    bool IsBlocking() const { return m_IsBlocking; }

    // One send or receive, to or from an address when one is given.
    long Send(const void* data, size_t length, const sockaddr* destination = nullptr, uint32_t destinationLength = 0);
    long Recv(void* buffer, size_t size, sockaddr* source = nullptr, uint32_t* sourceLength = nullptr);

    // The calling thread's last error number.
    static int GetError();
    // The last error is EINTR, EAGAIN or EINPROGRESS.
    static bool WouldBlockError();
    static bool InterruptedError();
    // EINTR, EAGAIN, EINPROGRESS and ETIMEDOUT leave a stream usable; every other error ends it.
    static bool IsTransientError(int error);
    static void Close(int descriptor);

    // A non-blocking TCP connection to an IPv4 address, or -1. Waits up to timeoutMs for the
    // connection unless timeoutMs is -1. With `polling`, a connection still in progress when the
    // time-out passes is no error worth reporting. With logErrors (and not polling) the failure
    // is logged as an error.
    static int Connect(const char* ip, uint16_t port, int timeoutMs, bool polling, bool logErrors);
    static int Connect(const char* ip, uint16_t port, int timeoutMs, bool polling, core::string& errorText);
    static int Connect(const sockaddr_in& address, int timeoutMs, bool polling, bool logErrors);
    static int Connect(const sockaddr_in& address, int timeoutMs, bool polling, core::string& errorText);

    // 0 when the pending connection of the descriptor completed, else -1 with the error number set
    // (EINPROGRESS while it is still pending).
    static int PollAsyncConnection(int descriptor, int timeoutMs);

    WaitResult WaitForAvailableRecvData(int timeoutMs);
    WaitResult WaitForAvailableSendBuffer(int timeoutMs);

protected:
    // Connected streams give the descriptor up to nobody: it is closed with the socket.
    int m_SocketHandle;
    int m_SendFlags = 0;
    bool m_IsBlocking;
};
