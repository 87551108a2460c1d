#pragma once
// GeneralConnection: the message layer of the development connection between a running player and
// an editor or tool. It keeps the live connections (one stream each), frames messages as a 24-byte
// header and a body, dispatches received messages to the handler registered for their 16-byte
// identifier, tells registered functions about connections and disconnections, and shuts the
// connections down in order. The player connection derives from it and decides how connections
// come into being.
//
// Threads: Poll, registration of connections and of handlers, and removal run on the main thread;
// handlers are called there, from Poll. Sends may come from any thread: they take the registry's
// read lock and the target connection's send mutex, so one message's header and body are never
// interleaved with another message on the same connection. Nothing logs while holding the
// registry's write lock, because logging may forward the line over a connection.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DiagnosticSwitchEnumImpl.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/OxlenGUID.h"

class GeneralConnection
{
public:
    enum LogLevel : int32_t
    {
        kLogLevelNone = 0,
        kLogLevelBasic = 1,
        kLogLevelDetailed = 2,
    };

    enum DisconnectReason : int32_t
    {
        kDisconnectReasonPeerQuit = 0,
        kDisconnectReasonPeerPaused = 1,
        kDisconnectReasonNoLongerValid = 2,
        kDisconnectReasonRequested = 3,
    };

    enum SendMode : int32_t
    {
        // Only when the stream can take the whole message without blocking.
        kSendModeNonBlocking = 0,
        // Waits until the whole message is queued.
        kSendModeBlocking = 1,
    };

    // Results of receiving the next message of a connection.
    enum ReceiveMessageResult : int32_t
    {
        kReceiveMessageComplete = 0,
        kReceiveMessageBodyIncomplete = 1,
        kReceiveMessageHeaderIncomplete = 2,
        kReceiveMessageCorruptedHeader = -1,
        kReceiveMessageTooBig = -2,
        kReceiveMessageBodyError = -3,
        // The body buffer could not be grown for the bytes that arrived.
        kReceiveMessageOutOfMemory = -4,
        // The header announces a body above what one connection may buffer.
        kReceiveMessageOverConnectionLimit = -5,
        // The bytes that arrived would take the bodies of all connections above their limit.
        kReceiveMessageOverTotalLimit = -6,
    };

    static constexpr uint32_t kMessageMagic = 0x67a54e8f;
    static constexpr uint32_t kMaxMessageSize = 0x10000000;
    // "player-connection-max-receive-memory": the bytes that bodies being received may take, all
    // connections together; one connection may take half of it.
    static constexpr int kDefaultMaxReceiveMemory = 0x8000000;
    // Sends to connection id 0 go to every connection.
    static constexpr uint32_t kAllConnections = 0;
    // The protocol version announced in the identification string.
    static constexpr int32_t ms_Version = 0x100100;

    // The wire header, little-endian: magic, the identifier's four words, the body size.
    struct NetworkMessage
    {
        uint32_t magic;
        OxlenGUID id;
        uint32_t size;
    };

    // What a message handler receives; the body is valid only during the call.
    struct MessageCallbackData
    {
        OxlenGUID messageId;
        const void* data;
        uint32_t size;
        uint32_t connectionId;
    };

    typedef void (*MessageHandler)(const MessageCallbackData& message);
    typedef void (*ConnectionHandler)(uint32_t connectionId);
    typedef void (*DisconnectionHandler)(uint32_t connectionId, DisconnectReason reason);

    class ConnectionSocketInterface;
    class ConnectionSocketStream;
    class Connection;

    // Connections and their bodies are allocated under `label`. The receive limits come from
    // "player-connection-max-receive-memory".
    explicit GeneralConnection(const MemLabelId& label);
    // Terminates (when not done yet), then destroys every connection.
    virtual ~GeneralConnection();
    GeneralConnection(const GeneralConnection&) = delete;
    GeneralConnection& operator=(const GeneralConnection&) = delete;

    // Polls until no connection has bytes left to send; gives up after five minutes.
    virtual void WaitForFinish();
    virtual bool IsServer() const = 0;
    virtual void OnDisconnected(uint32_t connectionId, DisconnectReason reason) {}

    // False for a body above kMaxMessageSize, an unknown connection, no connection at all (id 0)
    // or a failed send.
    bool SendMessage(uint32_t connectionId, const OxlenGUID& messageId, const void* data, uint32_t size, SendMode mode);
    // Sends only when every target can take the message without blocking.
    bool TrySendMessage(uint32_t connectionId, const OxlenGUID& messageId, const void* data, uint32_t size);

    // One handler per identifier; registering again logs an error and replaces the old one.
    void RegisterMessageHandler(const OxlenGUID& messageId, MessageHandler handler);
    void UnregisterMessageHandler(const OxlenGUID& messageId, MessageHandler handler);
    // Also called at once for every live connection.
    void RegisterConnectionHandler(ConnectionHandler handler);
    void UnregisterConnectionHandler(ConnectionHandler handler);
    void RegisterDisconnectionHandler(DisconnectionHandler handler);
    void UnregisterDisconnectionHandler(DisconnectionHandler handler);

    // Takes the stream over (allocated under GetMemLabel()); a live connection of the same id is
    // disconnected and replaced.
    void RegisterConnection(uint32_t connectionId, ConnectionSocketInterface* stream);
    // Main thread only: the connection may be removed by the next poll.
    Connection* GetConnection(uint32_t connectionId);

    // Tells the peer (a disconnect message) and disconnects with kDisconnectReasonRequested.
    void Disconnect(uint32_t connectionId);
    void Disconnect(uint32_t connectionId, DisconnectReason reason);
    void DisconnectAll();

    // Receives and dispatches whole messages for at most 1 ms, then removes finished connections.
    void Poll();
    // Some connected connection still has queued bytes.
    bool HasBytesToSend();
    bool HasConnections() const { return m_ConnectionCount.load() > 0; }
    int GetConnectionCount() const { return m_ConnectionCount.load(); }
    // Once: tells every peer that this side quits, sends what is queued, disconnects all.
    void Terminate();

    // Bytes held now by the bodies of messages being received (main thread).
    size_t GetReceiveMemoryUsed() const { return m_ReceiveMemory.used; }

    uint32_t GetLocalGuid() const { return m_LocalGuid; }
    const MemLabelId& GetMemLabel() const { return m_Label; }
    // The first local IPv4 address ("0.0.0.0" without one), from a table re-read every 10,000 s.
    core::string GetLocalhostIP();
    int GetLocalhostIPCount();
    // Re-reads the local address table now.
    void RefreshLocalhostIP();

    // Texts of at most 83 characters are kept; longer ones become their first 80 and "...".
    static core::string TruncateName(core::string_ref name);
    // The identification string announced and sent to the tool.
    static core::string BuildServerIDString(const char* ip, uint32_t port, uint32_t flags, uint32_t guid,
                                            uint32_t editorGuid, const char* idText, int debug, const char* packageName,
                                            const char* projectName);
    // A diagnostic line "Player connection [<thread id>] <text>", printed only at or above `level`.
    static void DebugLog(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool IsLogLevel(LogLevel level) { return ms_DebugLogLevel >= level; }

    // Connection ids come from one process-wide counter that starts at 1.
    static uint32_t NextConnectionId();

    static LogLevel ms_DebugLogLevel;
    static bool ms_RunningUnitTests;

protected:
    bool IsTerminated() const { return m_Terminated; }

private:
    // Identifiers are random: mixing the words is enough.
    struct GUIDHasher
    {
        uint32_t operator()(const OxlenGUID& guid) const
        {
            return guid.data[0] * 0x9E3779B1u ^ guid.data[1] * 0x85EBCA77u ^ guid.data[2] * 0xC2B2AE3Du ^
                   guid.data[3] * 0x27D4EB2Fu;
        }
    };
    typedef core::hash_map<uint32_t, Connection*> ConnectionMap;

    // What the bodies of messages being received may take and take now. A peer can announce any
    // size, so bodies grow only with the bytes that arrive and stay within both limits. Main
    // thread only: bodies are received and connections destroyed there.
    struct ReceiveMemory
    {
        uint32_t connectionLimit;
        size_t totalLimit;
        size_t used;
    };

    // The forms for callers that hold the registry's read lock.
    bool SendMessageLocked(uint32_t connectionId, const NetworkMessage& header, const void* data, SendMode mode);
    void DisconnectLocked(uint32_t connectionId, DisconnectReason reason);
    void SendDisconnectMessageLocked(uint32_t connectionId);
    // Tells the peer, disconnects it and logs why.
    void DropConnectionLocked(uint32_t connectionId, const core::string& error);
    // One connection's turn of the poll; false once the shared time budget is spent.
    bool ProcessConnection(uint32_t connectionId, Connection& connection, uint64_t startNanoseconds);
    // Drops a body whose peer stopped sending it for good, with an error.
    void DiscardBody(uint32_t connectionId, Connection& connection);
    void RemoveFinishedConnections();

    MemLabelId m_Label;
    ReadWriteLock m_ConnectionsLock;
    Mutex m_PollMutex;
    ConnectionMap m_Connections;
    ReceiveMemory m_ReceiveMemory;
    std::atomic<int> m_ConnectionCount{0};
    core::hash_map<OxlenGUID, MessageHandler, GUIDHasher> m_HandlerMap;
    dynamic_array<ConnectionHandler> m_ConnectionHandlers;
    dynamic_array<DisconnectionHandler> m_DisconnectionHandlers;
    bool m_Terminated = false;
    bool m_IsPolling = false;
    LocalIPTable m_LocalIPs;
    int m_LocalIPCount = 0;
    uint64_t m_LocalIPTime = 0;
    uint32_t m_LocalGuid;
};

template <>
const EnumTraits::ReflectionInfo& EnumTraits::GetReflectionInfo<GeneralConnection::LogLevel>();

// "-diag-player-connection-debug-log None|Basic|Detailed"; read when a connection layer is made.
extern DiagnosticSwitchEnumImpl<GeneralConnection::LogLevel> gDiagPlayerConnectionDebugLog;
