// Feeds arbitrary bytes to the player connection's message reader, as a peer would send them: a
// connection of the message layer reads them through a stream that reveals them a few at a time,
// and every handler reads the whole body it is given.
//
// The first input byte sets how many bytes each poll reveals (1 to 256), so that headers and
// bodies arrive split at every position, whole in place, or spread over polls. The connection's
// memory comes from an allocator that refuses blocks over 1 MB: bodies a peer announces as huge
// take the refusal path instead of slowing every run down with hundreds of megabytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Testing/BoundedAllocator.h"

namespace
{
// The peer's bytes, revealed `chunk` at a time on each poll of the stream.
class RevealingStream : public GeneralConnection::ConnectionSocketInterface
{
public:
    RevealingStream(const uint8_t* data, size_t size, size_t chunk) : m_Data(data), m_Size(size), m_Chunk(chunk) {}

    long Send(const void*, uint32_t length) override { return m_Connected ? length : -1; }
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
        return static_cast<long>(count);
    }
    bool IsConnected() const override { return m_Connected || m_Read < m_Revealed; }
    int GetError() const override { return 0; }
    bool IsArtificiallyConnected() const override { return !m_Connected && m_Read < m_Revealed; }
    bool WouldBlockError() override { return IsConnected(); }
    bool InterruptedError() override { return false; }
    bool Shutdown() override
    {
        const bool was = m_Connected;
        m_Connected = false;
        return was;
    }
    bool IsRecvBufferEmpty() const override { return m_Read == m_Revealed; }
    bool IsSendBufferEmpty() const override { return true; }
    const void* ReadPtr_RecvBuffer(uint32_t& length) override
    {
        length = static_cast<uint32_t>(m_Revealed - m_Read);
        return m_Data + m_Read;
    }
    void ReadPtrUpdate_RecvBuffer(const void*, uint32_t length) override
    {
        if (length > m_Revealed - m_Read)
            __builtin_trap(); // the reader consumed bytes it was never given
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
    bool m_Connected = true;
};

MemLabelId s_Label;

class FuzzConnection : public GeneralConnection
{
public:
    FuzzConnection() : GeneralConnection(s_Label) {}
    ~FuzzConnection() override { Terminate(); }
    bool IsServer() const override { return true; }
};

volatile uint8_t s_Sink;

// Touches every byte it is given, so that a body shorter than announced is caught.
void ReadWholeBody(const GeneralConnection::MessageCallbackData& message)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(message.data);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < message.size; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    s_Sink = sum;
}

bool Silent(LogType, const char*, va_list)
{
    return false;
}

const OxlenGUID kFuzzMessage = StringToGUID("00000000000000000000000000000000");
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler(&Silent);
    MemoryManager::StaticInitialize();
    static BoundedAllocator allocator("FUZZ_BOUNDED", 1 << 20);
    s_Label = GetMemoryManagerPtr()->AddCustomAllocator(&allocator);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = size_t(data[0]) + 1;
    FuzzConnection connection;
    connection.RegisterMessageHandler(kFuzzMessage, &ReadWholeBody);
    connection.RegisterMessageHandler(ConnectionMessageID::kLogMessage, &ReadWholeBody);
    connection.RegisterMessageHandler(ConnectionMessageID::kApplicationPauseMessage, &ReadWholeBody);
    connection.RegisterMessageHandler(ConnectionMessageID::kNoFutherConnections, &ReadWholeBody);
    connection.RegisterConnection(1, OXLEN_NEW(RevealingStream, s_Label)(data + 1, size - 1, chunk));
    // Enough polls to reveal everything, and a few more to see the end and the removal.
    const size_t polls = (size - 1) / chunk + 4;
    for (size_t i = 0; i < polls && connection.HasConnections(); ++i)
        connection.Poll();
    return 0;
}
