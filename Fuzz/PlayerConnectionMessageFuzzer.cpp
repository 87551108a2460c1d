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

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/RevealingStream.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Testing/BoundedAllocator.h"

namespace
{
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

const OxlenGUID kFuzzMessage = StringToGUID("00000000000000000000000000000000");
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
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
    connection.RegisterConnection(1, OXLEN_NEW(fuzzing::RevealingStream, s_Label)(data + 1, size - 1, chunk));
    // Enough polls to reveal everything, and a few more to see the end and the removal.
    const size_t polls = (size - 1) / chunk + 4;
    for (size_t i = 0; i < polls && connection.HasConnections(); ++i)
        connection.Poll();
    return 0;
}
