#pragma once
// A stream over one connected TCP descriptor, sending and receiving directly on the socket.
// The buffered and threaded streams derive from it and replace the transfers with ring buffers.
//
// A stream is connected from construction until Shutdown, OnSocketError or (for buffered
// streams) Terminate. The connected flag may be read from any thread.
#include <atomic>
#include <cstdint>

#include "Runtime/Network/Sockets.h"

class SocketStream : public Socket
{
public:
    // Poll modes.
    enum PollMode
    {
        kPollSend = 1,
        kPollReceive = 2,
        kPollAll = kPollSend | kPollReceive,
    };

    SocketStream(int descriptor, bool blocking);
    ~SocketStream() override;

    // One transfer: the byte count, or -1. A fatal error shuts the stream down; so does an
    // orderly close by the peer (Recv then returns 0).
    virtual long Send(const void* data, uint32_t length);
    virtual long Recv(void* buffer, uint32_t size);
    virtual bool IsBlocking() const { return m_IsBlocking; }
    virtual bool IsConnected() const { return m_IsConnected.load(std::memory_order_acquire); }
    // Shut down, but still holding received bytes to be read.
    virtual bool IsArtificiallyConnected() const { return false; }
    virtual bool WouldBlockError() { return Socket::WouldBlockError(); }
    virtual bool InterruptedError() { return Socket::InterruptedError(); }
    virtual bool TimedOutError();
    // Shuts both directions down; returns whether the stream was connected.
    virtual bool Shutdown();
    // Move every byte or fail; a positive timeoutMs bounds the wait.
    virtual bool SendAll(const void* data, uint32_t length, int timeoutMs);
    virtual bool RecvAll(void* buffer, uint32_t length, int timeoutMs);
    virtual bool CanSendNonblocking(uint32_t length) { return true; }
    // Moves pending bytes (mode: PollMode bits); returns whether the stream is still connected.
    virtual bool Poll(int mode, int timeoutMs) { return IsConnected(); }
    virtual void OnSocketError();
    // True when the transfer that started at startNanoseconds has run out of time.
    virtual bool CheckForTimeOut(bool forReceive, uint64_t startNanoseconds, int timeoutMs);

protected:
    // The direct transfers on the socket, with the error handling of Send and Recv; `flags` are
    // added to the call's own.
    long SendToSocket(const void* data, uint32_t length, int flags = 0);
    long RecvFromSocket(void* buffer, uint32_t size, int flags = 0);
    // The raw connected flag of the socket, apart from received bytes still held.
    bool IsSocketConnected() const { return m_IsConnected.load(std::memory_order_acquire); }

    std::atomic<bool> m_IsConnected{true};
};
