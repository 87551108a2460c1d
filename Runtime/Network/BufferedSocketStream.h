#pragma once
// A non-blocking socket stream that moves bytes between the socket and two growable rings when
// polled: Send queues into the send ring, Recv takes from the receive ring, and Poll pumps both.
// Each ring starts with a 1024-byte block and grows toward the maximum given at construction.
//
// Each ring has one producer and one consumer: the caller's thread writes the send ring and reads
// the receive ring; whoever pumps (Poll, or the threads of the threaded stream) does the rest.
// The byte counts of both rings are atomic, so emptiness may be asked from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Network/SocketStream.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicRingbuffer.h"

class BufferedSocketStream : public SocketStream
{
public:
    BufferedSocketStream(int descriptor, uint32_t sendBufferMaxSize, uint32_t recvBufferMaxSize,
                         const MemLabelId& label);
    ~BufferedSocketStream() override;

    // Queues what fits (possibly nothing); -1 when the socket is shut down.
    long Send(const void* data, uint32_t length) override;
    // Takes what the receive ring holds; -1 with EINPROGRESS when it holds nothing, and -1 at once
    // when the stream is shut down with nothing left to read.
    long Recv(void* buffer, uint32_t size) override;
    bool IsConnected() const override;
    bool IsArtificiallyConnected() const override { return m_IsArtificiallyConnected.load(); }
    bool WouldBlockError() override { return IsConnected(); }
    bool Shutdown() override;
    void OnSocketError() override;
    bool SendAll(const void* data, uint32_t length, int timeoutMs) override;
    bool RecvAll(void* buffer, uint32_t length, int timeoutMs) override;
    bool Poll(int mode, int timeoutMs) override;

    // Received bytes read in place: the contiguous unread block and its length (0 when empty).
    const void* ReadPtr_RecvBuffer(uint32_t& length);
    // Consumes `length` bytes of the block that ReadPtr_RecvBuffer gave.
    virtual void ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length);
    // Shuts down and drops whatever was received but not read.
    virtual void Terminate();

    bool IsSendBufferEmpty() const { return m_SendBuffered.load() == 0; }
    bool IsRecvBufferEmpty() const { return m_RecvBuffered.load() == 0; }

protected:
    // One pump of at most 256 KB: the byte count, 0 when nothing moved for want of data or
    // space (or the peer closed), -1 on a socket error.
    long FillRecvbuffer();
    long FlushSendbuffer();
    // The receive ring has no free byte (producer side).
    bool IsRecvBufferFull();

private:
    dynamic_ringbuffer_base<unsigned char> m_SendBuffer;
    dynamic_ringbuffer_base<unsigned char> m_RecvBuffer;
    // Counted before a commit and after a release, so they never fall below the ring contents.
    std::atomic<size_t> m_SendBuffered{0};
    std::atomic<size_t> m_RecvBuffered{0};
    Mutex m_PollMutex;
    std::atomic<bool> m_IsArtificiallyConnected{false};
};
