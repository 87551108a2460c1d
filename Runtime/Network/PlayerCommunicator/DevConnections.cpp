// The entry points the engine calls, log forwarding to the tool and file transfer.
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/LittleEndian.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
constexpr int kStackLogCharacters = 1994;
constexpr double kTransferPollSleepSeconds = 0.005;

bool s_LoggingInstalled = false;

// Both return true: the console output still reaches standard output.
bool ForwardLogEntry(LogType type, const char* format, va_list args)
{
    if (PlayerConnection::IsValid())
        PlayerConnection::Get().LogToPlayerConnectionMessage(type, ConnectionMessageID::kLogMessage, format, args);
    return true;
}

bool ForwardCleanLogEntry(LogType type, const char* format, va_list args)
{
    if (PlayerConnection::IsValid())
        PlayerConnection::Get().LogToPlayerConnectionMessage(type, ConnectionMessageID::kCleanLogMessage, format, args);
    return true;
}
} // namespace

void PlayerConnection::LogToPlayerConnectionMessage(LogType type, const OxlenGUID& messageId, const char* format,
                                                    va_list args)
{
    if (!HasConnections())
        return;
    Mutex::AutoLock lock(m_LogMutex);
    // A line logged while sending a forwarded line would forward itself without end.
    if (m_IsForwardingLog)
        return;
    m_IsForwardingLog = true;

    va_list sizing;
    va_copy(sizing, args);
    const int length = vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length >= 0)
    {
        uint8_t stackBody[4 + kStackLogCharacters + 1];
        uint8_t* body = stackBody;
        if (length > kStackLogCharacters)
            body = static_cast<uint8_t*>(OXLEN_MALLOC_NULL(kMemProfiler, 4 + static_cast<size_t>(length) + 1));
        if (body != nullptr)
        {
            network::WriteLE32(body, static_cast<uint32_t>(type));
            va_list text;
            va_copy(text, args);
            vsnprintf(reinterpret_cast<char*>(body + 4), static_cast<size_t>(length) + 1, format, text);
            va_end(text);
            SendMessage(kAllConnections, messageId, body, 4 + static_cast<uint32_t>(length), kSendModeNonBlocking);
            if (body != stackBody)
                OXLEN_FREE(kMemProfiler, body);
        }
    }
    m_IsForwardingLog = false;
}

bool DevConnectionsInitialize(const DevConnectionsSetup& setup)
{
    bool created = false;
    if (setup.enablePlayerConnection && !PlayerConnection::IsValid())
    {
        PlayerConnection::Initialize(setup.dataFolder, setup.debug);
        created = true;
    }
    if (PlayerConnection::IsValid())
        InstallPlayerConnectionLogging(setup.installLogging);
    return created;
}

void DevConnectionsPoll(uint32_t flags)
{
    if ((flags & 2) != 0 && PlayerConnection::IsValid())
        PlayerConnection::Get().Poll();
}

void DevConnectionsShutdown()
{
    PlayerConnection::Cleanup();
}

uint32_t DevConnectionGetLocalId()
{
    return PlayerConnection::IsValid() ? PlayerConnection::Get().GetLocalGuid() : 0;
}

void InstallPlayerConnectionLogging(bool install)
{
    if (install == s_LoggingInstalled)
        return;
    s_LoggingInstalled = install;
    if (install)
    {
        SetLogEntryHandler(&ForwardLogEntry);
        AddCleanLogEntryHandler(&ForwardCleanLogEntry);
        return;
    }
    // A handler installed after ours stays.
    if (GetLogEntryHandler() == &ForwardLogEntry)
        SetLogEntryHandler(nullptr);
    RemoveCleanLogEntryHandler(&ForwardCleanLogEntry);
}

bool TransferFileOverPlayerConnection(const core::string& name, const void* data, uint32_t size, const void* prefix,
                                      uint32_t prefixSize)
{
    if (!PlayerConnection::IsValid())
        return false;
    PlayerConnection& connection = PlayerConnection::Get();
    const uint64_t contentSize = uint64_t(prefixSize) + size;
    const uint64_t bodySize = 8 + uint64_t(name.size()) + contentSize;
    if (bodySize > GeneralConnection::kMaxMessageSize)
    {
        ErrorString(Format("Unable to send file %s over playerconnection: %llu bytes exceed the message limit.",
                           name.c_str(), static_cast<unsigned long long>(bodySize))
                        .c_str());
        return false;
    }
    GeneralConnection::DebugLog(GeneralConnection::kLogLevelBasic,
                                "About to send file over playerconnection %s  with length %d.", name.c_str(),
                                static_cast<int>(contentSize));
    dynamic_array<uint8_t> body(kMemTempAlloc);
    body.resize_uninitialized(static_cast<size_t>(bodySize));
    uint8_t* out = body.data();
    network::WriteLE32(out, static_cast<uint32_t>(name.size()));
    memcpy(out + 4, name.c_str(), name.size());
    out += 4 + name.size();
    network::WriteLE32(out, static_cast<uint32_t>(contentSize));
    if (prefixSize != 0)
        memcpy(out + 4, prefix, prefixSize);
    if (size != 0)
        memcpy(out + 4 + prefixSize, data, size);
    const bool sent =
        connection.SendMessage(GeneralConnection::kAllConnections, ConnectionMessageID::kFileTransferMessage,
                               body.data(), static_cast<uint32_t>(bodySize), GeneralConnection::kSendModeNonBlocking);
    if (GeneralConnection::ms_RunningUnitTests)
    {
        while (connection.HasBytesToSend())
        {
            connection.Poll();
            CurrentThread::SleepForSeconds(kTransferPollSleepSeconds);
        }
    }
    return sent;
}
