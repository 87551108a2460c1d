#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Format/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/PlayerCommunicator/Connection.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketInterface.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/FormatString.h"

template <>
const EnumTraits::ReflectionInfo& EnumTraits::GetReflectionInfo<GeneralConnection::LogLevel>()
{
    static constexpr const char* kNames[] = {"None", "Basic", "Detailed"};
    static constexpr EnumTraits::ReflectionInfo kInfo{3, kNames, nullptr, nullptr, false};
    return kInfo;
}

DiagnosticSwitchEnumImpl<GeneralConnection::LogLevel> gDiagPlayerConnectionDebugLog("gDiagPlayerConnectionDebugLog",
                                                                                    "-diag-player-connection-debug-log",
                                                                                    "Log level for player connection.",
                                                                                    "Core", DiagnosticSwitch::kNoFlags,
                                                                                    GeneralConnection::kLogLevelNone);

GeneralConnection::LogLevel GeneralConnection::ms_DebugLogLevel = GeneralConnection::kLogLevelNone;
bool GeneralConnection::ms_RunningUnitTests = false;

namespace
{
profiling::Marker s_GeneralConnectionPollMarker(profiling::kProfilerCategoryNetwork, "GeneralConnection.Poll",
                                                profiling::Marker::kFlagNone);
profiling::Marker s_ConnectionsPollMarker(profiling::kProfilerCategoryNetwork, "Connections.Poll",
                                          profiling::Marker::kFlagNone);
profiling::Marker s_ConnectionsProcessMarker(profiling::kProfilerCategoryNetwork, "Connections.Process",
                                             profiling::Marker::kFlagNone);
profiling::Marker s_ConnectionsRemoveMarker(profiling::kProfilerCategoryNetwork, "Connections.Remove",
                                            profiling::Marker::kFlagNone);
profiling::Marker s_AcquireLocalIPMarker(profiling::kProfilerCategoryNetwork, "GeneralConnection.AcquireLocalIP",
                                         profiling::Marker::kFlagNone);

constexpr int kStreamPollMs = 5;
constexpr uint64_t kProcessBudgetNs = 999999;
constexpr uint64_t kLocalIPMaxAgeMs = 10000000;
constexpr uint64_t kWaitReportIntervalNs = 5000000000ull;
constexpr uint64_t kWaitGiveUpNs = 300000000000ull;
constexpr size_t kMaxServerIDLength = 508;

BootConfig::Parameter<int> s_MaxReceiveMemoryParameter("player-connection-max-receive-memory",
                                                       GeneralConnection::kDefaultMaxReceiveMemory);

std::atomic<uint32_t> s_NextConnectionId{1};

bool IsLocalIPTableStale(uint64_t readNanoseconds)
{
    return network::GetElapsedMilliseconds(readNanoseconds) >= kLocalIPMaxAgeMs;
}

template <typename Handler>
void EraseFirst(dynamic_array<Handler>& handlers, Handler handler)
{
    auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found != handlers.end())
        handlers.erase(found);
}

// A value that is not positive would leave nothing to receive into (or wrap to no limit at all).
size_t ReadMaxReceiveMemory()
{
    const int bytes = s_MaxReceiveMemoryParameter;
    if (bytes > 0)
        return static_cast<size_t>(bytes);
    ErrorString(core::Format("Invalid player-connection-max-receive-memory value {0}: it must be a positive byte "
                             "count. Using {1}.",
                             bytes, GeneralConnection::kDefaultMaxReceiveMemory)
                    .c_str());
    return GeneralConnection::kDefaultMaxReceiveMemory;
}

// A xorshift of the clock: identifiers of players started at once still differ.
uint32_t MakeLocalGuid()
{
    const uint32_t s = static_cast<uint32_t>(std::llround(static_cast<double>(network::GetTimeNanoseconds())));
    const uint32_t t = s ^ (s << 11);
    const uint32_t w = s * 1790253981u + 1900727103u;
    const uint32_t v = t ^ (t >> 8) ^ w ^ (w >> 19);
    return v != 0 ? v : 1;
}
} // namespace

GeneralConnection::GeneralConnection(const MemLabelId& label)
    : m_Label(label), m_Connections(label), m_HandlerMap(label), m_ConnectionHandlers(label),
      m_DisconnectionHandlers(label), m_LocalGuid(MakeLocalGuid())
{
    ms_DebugLogLevel = gDiagPlayerConnectionDebugLog.GetValue();
    const size_t totalLimit = ReadMaxReceiveMemory();
    // Half for one connection: a single peer can never hold all of it.
    m_ReceiveMemory = {static_cast<uint32_t>(std::min<size_t>(totalLimit / 2, kMaxMessageSize)), totalLimit, 0};
    RefreshLocalhostIP();
}

GeneralConnection::~GeneralConnection()
{
    Terminate();
    for (auto& entry : m_Connections)
        OXLEN_DELETE(entry.second, m_Label);
    m_Connections.clear();
    m_ConnectionCount.store(0);
}

uint32_t GeneralConnection::NextConnectionId()
{
    return s_NextConnectionId.fetch_add(1);
}

void GeneralConnection::DebugLog(LogLevel level, const char* format, ...)
{
    if (ms_DebugLogLevel < level)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    printf_console("Player connection [%lu] %s\n", static_cast<unsigned long>(CurrentThread::GetID()), text);
}

void GeneralConnection::RefreshLocalhostIP()
{
    ProfilerMarkerScope sample(s_AcquireLocalIPMarker);
    m_LocalIPCount = GetIPs(m_LocalIPs);
    m_LocalIPTime = network::GetTimeNanoseconds();
}

core::string GeneralConnection::GetLocalhostIP()
{
    if (IsLocalIPTableStale(m_LocalIPTime))
        RefreshLocalhostIP();
    return core::string(m_LocalIPCount > 0 ? m_LocalIPs[0] : "0.0.0.0");
}

int GeneralConnection::GetLocalhostIPCount()
{
    if (IsLocalIPTableStale(m_LocalIPTime))
        RefreshLocalhostIP();
    return m_LocalIPCount;
}

core::string GeneralConnection::TruncateName(core::string_ref name)
{
    if (name.size() <= 83)
        return core::string(name);
    core::string shortened(name.substr(0, 80));
    shortened.append("...");
    return shortened;
}

core::string GeneralConnection::BuildServerIDString(const char* ip, uint32_t port, uint32_t flags, uint32_t guid,
                                                    uint32_t editorGuid, const char* idText, int debug,
                                                    const char* packageName, const char* projectName)
{
    core::string text(Format("[IP] %s [Port] %u [Flags] %u [Guid] %u [EditorId] %u [Version] %d [Id] %s [Debug] %d "
                             "[PackageName] %s [ProjectName] %s",
                             ip, port, flags, guid, editorGuid, ms_Version, idText, debug, packageName, projectName),
                      kMemString);
    if (text.size() > kMaxServerIDLength)
        ErrorString("Trying to send a message which exceeds the allowed buffer size.");
    return text;
}

bool GeneralConnection::SendMessage(uint32_t connectionId, const OxlenGUID& messageId, const void* data, uint32_t size,
                                    SendMode mode)
{
    if (size > kMaxMessageSize)
        return false;
    const NetworkMessage header = {kMessageMagic, messageId, size};
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    return SendMessageLocked(connectionId, header, data, mode);
}

bool GeneralConnection::SendMessageLocked(uint32_t connectionId, const NetworkMessage& header, const void* data,
                                          SendMode mode)
{
    if (IsLogLevel(kLogLevelDetailed))
    {
        const core::string id = GUIDToString(header.id, kMemTempAlloc);
        if (connectionId == kAllConnections)
            DebugLog(kLogLevelDetailed, "PlayerConnection send message to ALL, id '%s', size '%u'", id.c_str(),
                     header.size);
        else
            DebugLog(kLogLevelDetailed, "PlayerConnection send message to '%u', id '%s', size '%u'", connectionId,
                     id.c_str(), header.size);
    }
    if (connectionId != kAllConnections)
    {
        ConnectionMap::iterator found = m_Connections.find(connectionId);
        if (found == m_Connections.end())
            return false;
        return found->second->SendMessage(header, data, mode);
    }
    if (m_Connections.empty())
        return false;
    bool all = true;
    for (auto& entry : m_Connections)
        all = entry.second->SendMessage(header, data, mode) && all;
    return all;
}

bool GeneralConnection::TrySendMessage(uint32_t connectionId, const OxlenGUID& messageId, const void* data,
                                       uint32_t size)
{
    if (size > kMaxMessageSize)
        return false;
    const NetworkMessage header = {kMessageMagic, messageId, size};
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    if (connectionId != kAllConnections)
    {
        ConnectionMap::iterator found = m_Connections.find(connectionId);
        if (found == m_Connections.end())
            return false;
        return found->second->SendMessage(header, data, kSendModeNonBlocking);
    }
    for (auto& entry : m_Connections)
    {
        if (!entry.second->GetStream().CanSendNonblocking(Connection::kHeaderSize + size))
            return false;
    }
    return SendMessageLocked(kAllConnections, header, data, kSendModeNonBlocking);
}

void GeneralConnection::RegisterMessageHandler(const OxlenGUID& messageId, MessageHandler handler)
{
    auto inserted = m_HandlerMap.insert(messageId, handler);
    if (inserted.second)
        return;
    const core::string id = GUIDToString(messageId, kMemTempAlloc);
    ErrorString(core::Format("MessageHandler already registered: {0}", id).c_str());
    inserted.first->second = handler;
}

void GeneralConnection::UnregisterMessageHandler(const OxlenGUID& messageId, MessageHandler handler)
{
    if (m_HandlerMap.erase(messageId) == 0)
        ErrorString("MessageHandler not registered");
}

void GeneralConnection::RegisterConnectionHandler(ConnectionHandler handler)
{
    m_ConnectionHandlers.push_back(handler);
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    for (auto& entry : m_Connections)
        handler(entry.first);
}

void GeneralConnection::UnregisterConnectionHandler(ConnectionHandler handler)
{
    EraseFirst(m_ConnectionHandlers, handler);
}

void GeneralConnection::RegisterDisconnectionHandler(DisconnectionHandler handler)
{
    m_DisconnectionHandlers.push_back(handler);
}

void GeneralConnection::UnregisterDisconnectionHandler(DisconnectionHandler handler)
{
    EraseFirst(m_DisconnectionHandlers, handler);
}

void GeneralConnection::RegisterConnection(uint32_t connectionId, ConnectionSocketInterface* stream)
{
    Connection* replaced = nullptr;
    {
        AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
        if (m_Connections.find(connectionId) != m_Connections.end())
        {
            SendDisconnectMessageLocked(connectionId);
            DisconnectLocked(connectionId, kDisconnectReasonRequested);
        }
    }
    DebugLog(kLogLevelBasic, "PlayerConnection registered: %u", connectionId);
    Connection* connection = OXLEN_NEW(Connection, m_Label)(stream, m_Label, m_ReceiveMemory);
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ConnectionsLock);
        ConnectionMap::iterator found = m_Connections.find(connectionId);
        if (found != m_Connections.end())
        {
            replaced = found->second;
            found->second = connection;
        }
        else
        {
            m_Connections.insert(connectionId, connection);
            m_ConnectionCount.fetch_add(1);
        }
    }
    // Destroyed outside the write lock: its stream's threads are joined.
    if (replaced != nullptr)
        OXLEN_DELETE(replaced, m_Label);

    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    for (size_t i = 0; i < m_ConnectionHandlers.size(); ++i)
        m_ConnectionHandlers[i](connectionId);
}

GeneralConnection::Connection* GeneralConnection::GetConnection(uint32_t connectionId)
{
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    ConnectionMap::iterator found = m_Connections.find(connectionId);
    return found != m_Connections.end() ? found->second : nullptr;
}

void GeneralConnection::SendDisconnectMessageLocked(uint32_t connectionId)
{
    const NetworkMessage header = {kMessageMagic, ConnectionMessageID::kApplicationDisconnectMessage, 0};
    SendMessageLocked(connectionId, header, nullptr, kSendModeNonBlocking);
    DebugLog(kLogLevelBasic, "Disconnecting connection with guid  %u.", connectionId);
}

void GeneralConnection::Disconnect(uint32_t connectionId)
{
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    SendDisconnectMessageLocked(connectionId);
    DisconnectLocked(connectionId, kDisconnectReasonRequested);
}

void GeneralConnection::Disconnect(uint32_t connectionId, DisconnectReason reason)
{
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    DisconnectLocked(connectionId, reason);
}

void GeneralConnection::DisconnectLocked(uint32_t connectionId, DisconnectReason reason)
{
    ConnectionMap::iterator found = m_Connections.find(connectionId);
    // A connection is disconnected once: its handlers must not hear of it twice.
    if (found == m_Connections.end() || found->second->IsMarkedForRemoval())
        return;
    DebugLog(kLogLevelBasic, "Disconnecting: %u (Reason: %d)", connectionId, reason);
    found->second->MarkForRemoval();
    OnDisconnected(connectionId, reason);
    for (size_t i = 0; i < m_DisconnectionHandlers.size(); ++i)
        m_DisconnectionHandlers[i](connectionId, reason);
}

void GeneralConnection::DisconnectAll()
{
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    // Handlers may not add connections, so the registry does not change while it is walked.
    dynamic_array<uint32_t> ids(kMemTempAlloc);
    for (auto& entry : m_Connections)
        ids.push_back(entry.first);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SendDisconnectMessageLocked(ids[i]);
        DisconnectLocked(ids[i], kDisconnectReasonRequested);
    }
}

bool GeneralConnection::HasBytesToSend()
{
    AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
    for (auto& entry : m_Connections)
    {
        if (entry.second->HasBytesToSend())
            return true;
    }
    return false;
}

void GeneralConnection::Poll()
{
    ProfilerMarkerScope pollSample(s_GeneralConnectionPollMarker);
    Mutex::AutoLock pollLock(m_PollMutex);
    // A handler that polls again (waiting for its own sends) must not see its message twice.
    if (m_IsPolling)
        return;
    m_IsPolling = true;
    bool anyMarked = false;
    {
        AutoReadLockT<ReadWriteLock> lock(m_ConnectionsLock);
        {
            ProfilerMarkerScope sample(s_ConnectionsPollMarker);
            for (auto& entry : m_Connections)
                entry.second->GetStream().Poll(kStreamPollMs);
        }
        {
            ProfilerMarkerScope sample(s_ConnectionsProcessMarker);
            const uint64_t start = network::GetTimeNanoseconds();
            dynamic_array<uint32_t> ids(kMemTempAlloc);
            for (auto& entry : m_Connections)
                ids.push_back(entry.first);
            for (size_t i = 0; i < ids.size(); ++i)
            {
                Connection& connection = *m_Connections.find(ids[i])->second;
                if (connection.IsMarkedForRemoval())
                    continue;
                if (connection.GetStream().IsConnected())
                    ProcessConnection(ids[i], connection, start);
                if (!connection.IsMarkedForRemoval() && !connection.GetStream().IsConnected())
                {
                    // No more bytes can come: a body still in progress was cut short by the peer.
                    if (connection.IsReceivingBody())
                        DiscardBody(ids[i], connection);
                    DebugLog(kLogLevelBasic, "Connection %u is no longer valid. Calling auto disconnect.", ids[i]);
                    DisconnectLocked(ids[i], kDisconnectReasonNoLongerValid);
                }
            }
            for (auto& entry : m_Connections)
                anyMarked = anyMarked || entry.second->IsMarkedForRemoval();
        }
    }
    if (anyMarked && !m_Terminated)
    {
        ProfilerMarkerScope sample(s_ConnectionsRemoveMarker);
        RemoveFinishedConnections();
    }
    m_IsPolling = false;
}

bool GeneralConnection::ProcessConnection(uint32_t connectionId, Connection& connection, uint64_t startNanoseconds)
{
    while (network::GetTimeNanoseconds() - startNanoseconds < kProcessBudgetNs)
    {
        const ReceiveMessageResult result = connection.ReceiveMessage();
        switch (result)
        {
            case kReceiveMessageComplete:
                break;
            case kReceiveMessageBodyIncomplete:
            case kReceiveMessageHeaderIncomplete:
                return true;
            case kReceiveMessageCorruptedHeader:
                DropConnectionLocked(connectionId,
                                     core::Format("[{0}] The message header is corrupted and for security "
                                                  "reasons connection will be terminated.",
                                                  connectionId));
                return true;
            case kReceiveMessageTooBig:
                DropConnectionLocked(connectionId,
                                     core::Format("[{0}] The message is bigger than {1} KB. This is disallowed "
                                                  "and for security reasons connection will be terminated.",
                                                  connectionId, kMaxMessageSize / 1024));
                return true;
            case kReceiveMessageOverConnectionLimit:
                DropConnectionLocked(
                    connectionId,
                    core::Format("[{0}] The message body of {1} bytes is bigger than the {2} bytes one "
                                 "connection may buffer (half of player-connection-max-receive-memory). "
                                 "For security reasons connection will be terminated.",
                                 connectionId, connection.GetHeader().size, m_ReceiveMemory.connectionLimit));
                return true;
            case kReceiveMessageOverTotalLimit:
                DropConnectionLocked(
                    connectionId,
                    core::Format("[{0}] The message body of {1} bytes does not fit in what all connections "
                                 "may buffer: {2} of {3} bytes (player-connection-max-receive-memory) are "
                                 "in use. For security reasons connection will be terminated.",
                                 connectionId, connection.GetHeader().size, m_ReceiveMemory.used,
                                 m_ReceiveMemory.totalLimit));
                return true;
            case kReceiveMessageOutOfMemory:
                DropConnectionLocked(connectionId,
                                     core::Format("[{0}] Unable to allocate {1} bytes for the message body; "
                                                  "the connection will be terminated.",
                                                  connectionId, connection.GetHeader().size));
                return true;
            case kReceiveMessageBodyError:
                DiscardBody(connectionId, connection);
                return true;
        }

        const NetworkMessage& header = connection.GetHeader();
        const OxlenGUID messageId = header.id;
        if (IsLogLevel(kLogLevelDetailed))
        {
            const core::string id = GUIDToString(messageId, kMemTempAlloc);
            DebugLog(kLogLevelDetailed, "PlayerConnection recv message %u from id '%s', size '%u'", connectionId,
                     id.c_str(), header.size);
        }
        auto handler = m_HandlerMap.find(messageId);
        if (handler != m_HandlerMap.end())
        {
            const MessageCallbackData message = {messageId, connection.GetBody(), header.size, connectionId};
            handler->second(message);
        }
        connection.ReleaseReceivedMessage();

        if (messageId == ConnectionMessageID::kApplicationPauseMessage)
        {
            DebugLog(kLogLevelBasic, "Connection %u was paused by application.", connectionId);
            DisconnectLocked(connectionId, kDisconnectReasonPeerPaused);
        }
        else if (messageId == ConnectionMessageID::kApplicationQuitMessage)
        {
            DebugLog(kLogLevelBasic, "Connection %u was closed by quitting application.", connectionId);
            DisconnectLocked(connectionId, kDisconnectReasonPeerQuit);
            return true;
        }
        else if (messageId == ConnectionMessageID::kApplicationDisconnectMessage)
        {
            DebugLog(kLogLevelBasic, "Received DisconnectMessage for connection %u.", connectionId);
            DisconnectLocked(connectionId, kDisconnectReasonRequested);
            return true;
        }
    }
    return false;
}

void GeneralConnection::DropConnectionLocked(uint32_t connectionId, const core::string& error)
{
    SendDisconnectMessageLocked(connectionId);
    DisconnectLocked(connectionId, kDisconnectReasonRequested);
    ErrorString(error.c_str());
}

void GeneralConnection::DiscardBody(uint32_t connectionId, Connection& connection)
{
    connection.ReleaseReceivedMessage();
    ErrorString(
        core::Format("[{0}] The message body receive resulted in error. Discarding message.", connectionId).c_str());
}

void GeneralConnection::RemoveFinishedConnections()
{
    dynamic_array<Connection*> removed(kMemTempAlloc);
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ConnectionsLock);
        dynamic_array<uint32_t> ids(kMemTempAlloc);
        for (auto& entry : m_Connections)
        {
            Connection& connection = *entry.second;
            ConnectionSocketInterface& stream = connection.GetStream();
            // Only disconnected connections go: their handlers have heard of it. One that still
            // has bytes to send stays until they are gone.
            if (connection.IsMarkedForRemoval() &&
                (!stream.IsConnected() || stream.IsArtificiallyConnected() || stream.IsSendBufferEmpty()))
                ids.push_back(entry.first);
        }
        for (size_t i = 0; i < ids.size(); ++i)
        {
            ConnectionMap::iterator found = m_Connections.find(ids[i]);
            removed.push_back(found->second);
            m_Connections.erase(found);
        }
        m_ConnectionCount.fetch_sub(static_cast<int>(ids.size()));
    }
    // Destroyed outside the lock: destroying a stream joins its threads.
    for (size_t i = 0; i < removed.size(); ++i)
        OXLEN_DELETE(removed[i], m_Label);
}

void GeneralConnection::Terminate()
{
    if (m_Terminated)
        return;
    m_Terminated = true;
    DebugLog(kLogLevelBasic, "Terminating all connection.");
    SendMessage(kAllConnections, ConnectionMessageID::kApplicationQuitMessage, nullptr, 0, kSendModeNonBlocking);
    WaitForFinish();
    DisconnectAll();
}

void GeneralConnection::WaitForFinish()
{
    const uint64_t start = network::GetTimeNanoseconds();
    uint64_t lastCheck = start;
    while (HasBytesToSend())
    {
        Poll();
        CurrentThread::Yield();
        const uint64_t now = network::GetTimeNanoseconds();
        if (now - lastCheck < kWaitReportIntervalNs)
            continue;
        lastCheck = now;
        if (now - start > kWaitGiveUpNs)
        {
            ErrorString("Player connection: Terminating after being unable to send remaining data in last 5 min.\n");
            return;
        }
        DebugLog(kLogLevelBasic, "Waiting for sending of all remaining data.\n");
    }
}
