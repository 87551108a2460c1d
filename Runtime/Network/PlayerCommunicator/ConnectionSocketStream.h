#pragma once
// A connection's stream over a connected TCP descriptor: a threaded socket stream with send and
// receive rings of at most 16 MB each, whose own threads move the bytes.
#include <cstdint>

#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"

class ThreadedSocketStream;

class GeneralConnection::ConnectionSocketStream : public GeneralConnection::ConnectionSocketInterface
{
public:
    static constexpr uint32_t kRingMaxSize = 0x1000000;

    ConnectionSocketStream(int descriptor, const MemLabelId& label);
    ~ConnectionSocketStream() override;

    long Send(const void* data, uint32_t length) override;
    long Recv(void* buffer, uint32_t size) override;
    bool IsConnected() const override;
    int GetError() const override;
    bool IsArtificiallyConnected() const override;
    bool WouldBlockError() override;
    bool InterruptedError() override;
    bool Shutdown() override;
    bool IsRecvBufferEmpty() const override;
    bool IsSendBufferEmpty() const override;
    const void* ReadPtr_RecvBuffer(uint32_t& length) override;
    void ReadPtrUpdate_RecvBuffer(const void* pointer, uint32_t length) override;
    bool SendAll(const void* data, uint32_t length, int timeoutMs) override;
    bool RecvAll(void* buffer, uint32_t length, int timeoutMs) override;
    bool CanSendNonblocking(uint32_t length) override { return true; }
    // The stream's threads move the bytes: only the state is reported.
    bool Poll(int timeoutMs) override { return IsConnected(); }

private:
    MemLabelId m_Label;
    ThreadedSocketStream* m_Stream;
};
