#pragma once
// The stream of one connection as the message layer sees it: queued sends, received bytes that
// can be read in place, and the connection state. ConnectionSocketStream is the one used on
// sockets; anything else that delivers bytes (a test double, a fuzzer's feed) may implement it.
#include <cstdint>

#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

class GeneralConnection::ConnectionSocketInterface
{
public:
    virtual ~ConnectionSocketInterface() = default;

    // Byte counts, or -1 (see GetError and WouldBlockError).
    virtual long Send(const void* data, uint32_t length) = 0;
    virtual long Recv(void* buffer, uint32_t size) = 0;
    virtual bool IsBlocking() const { return false; }
    virtual bool IsConnected() const = 0;
    virtual int GetError() const = 0;
    virtual bool IsArtificiallyConnected() const = 0;
    virtual bool WouldBlockError() = 0;
    virtual bool InterruptedError() = 0;
    virtual bool Shutdown() = 0;
    virtual bool IsRecvBufferEmpty() const = 0;
    virtual bool IsSendBufferEmpty() const = 0;
    // The contiguous unread received bytes and their count (0 when there are none).
    virtual const void* ReadPtr_RecvBuffer(uint32_t& length) = 0;
    // Consumes `length` bytes of that block.
    virtual void ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length) = 0;
    virtual bool SendAll(const void* data, uint32_t length, int timeoutMs) = 0;
    virtual bool RecvAll(void* buffer, uint32_t length, int timeoutMs) = 0;
    virtual bool CanSendNonblocking(uint32_t length) = 0;
    virtual bool Poll(int timeoutMs) = 0;
};
