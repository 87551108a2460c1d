#pragma once
// A peer's bytes as a stream of the player connection: each poll reveals `chunk` more of them, so
// that headers and bodies arrive split at every position, whole in place, or spread over polls.
// Once all are revealed and read, the peer has gone. Everything sent is accepted and dropped.
//
// Receiving runs on the polling thread only; sends may come from any thread (the profiler sends
// from its dispatcher thread), so the connection state they read is atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"

namespace fuzzing
{
class RevealingStream : public GeneralConnection::ConnectionSocketInterface
{
public:
    RevealingStream(const uint8_t* data, size_t size, size_t chunk) : m_Data(data), m_Size(size), m_Chunk(chunk) {}

    long Send(const void*, uint32_t length) override { return m_Connected ? long(length) : -1; }
    long Recv(void* buffer, uint32_t size) override
    {
        const size_t available = m_Revealed - m_Read;
        if (available == 0)
        {
            if (m_Revealed == m_Size)
                m_Connected = false;
            return -1;
        }
        const size_t count = available < size ? available : size;
        memcpy(buffer, m_Data + m_Read, count);
        m_Read += count;
        return long(count);
    }
    bool IsConnected() const override { return m_Connected || m_Read < m_Revealed; }
    int GetError() const override { return 0; }
    bool IsArtificiallyConnected() const override { return !m_Connected && m_Read < m_Revealed; }
    bool WouldBlockError() override { return IsConnected(); }
    bool InterruptedError() override { return false; }
    bool Shutdown() override { return m_Connected.exchange(false); }
    bool IsRecvBufferEmpty() const override { return m_Read == m_Revealed; }
    bool IsSendBufferEmpty() const override { return true; }
    const void* ReadPtr_RecvBuffer(uint32_t& length) override
    {
        length = uint32_t(m_Revealed - m_Read);
        return m_Data + m_Read;
    }
    void ReadPtrUpdate_RecvBuffer(const void*, uint32_t length) override
    {
        // The reader must not consume bytes it was never given.
        Check(length <= m_Revealed - m_Read);
        m_Read += length;
    }
    bool SendAll(const void*, uint32_t, int) override { return m_Connected; }
    bool RecvAll(void*, uint32_t, int) override { return false; }
    bool CanSendNonblocking(uint32_t) override { return true; }
    bool Poll(int) override
    {
        m_Revealed = m_Revealed + m_Chunk < m_Size ? m_Revealed + m_Chunk : m_Size;
        return IsConnected();
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Chunk;
    size_t m_Revealed = 0;
    size_t m_Read = 0;
    std::atomic<bool> m_Connected{true};
};
} // namespace fuzzing
