#pragma once
// PlayerConnection: the one development connection of a running player. It makes the player
// reachable by an editor or tool: it listens for TCP connections and announces itself by UDP
// multicast (broadcast on link-local networks), or, in connect mode, connects to a configured
// editor with a four-step handshake. It closes its connections while the player is paused and
// restores them on resume, forwards console output to the tool, sends files to it, and stops
// connecting when the tool says so.
//
// The connection accepts any peer without authentication, and a peer receives the forwarded log.
// Hence it exists only when the boot configuration or the command line asks for it, and it listens
// on the loopback address unless "player-connection-listen-address" names another one.
//
// Construction, polling, pause and resume run on the main thread; log forwarding runs on whichever
// thread logs, serialised by the log mutex.
#include <cstdarg>
#include <cstdint>

#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/PlayerConnectionInitiateMode.h"

class MulticastSocket;
class ServerSocket;
struct sockaddr_in;

class PlayerConnection : public GeneralConnection
{
public:
    enum ConnectionKind : uint32_t
    {
        kConnectionAccepted = 0,
        kConnectionDirect = 1,
    };

    // A live connection as pause and resume need it: its id, how it came and the peer's address.
    struct ConnectionInfo
    {
        uint32_t connectionId;
        uint32_t kind;
        uint8_t address[16]; // sockaddr_in
    };

    static constexpr uint16_t kDefaultListenPort = 55000;
    static constexpr uint16_t kAnnouncePort = 54997;
    static constexpr uint16_t kFirstEditorPort = 55496;
    static constexpr uint16_t kEditorPortCount = 16;
    static constexpr uint16_t kSharedEditorPort = 34999;
    static constexpr int kIdentificationPort = 56000;

    // Creates the instance once; the path is not used further.
    static void Initialize(const core::string& dataPath, bool debug);
    // Destroys the instance, which tells every peer that the player quits.
    static void Cleanup();
    static PlayerConnection& Get();
    static bool IsValid();

    // The boot configuration or the command line asks for a connection: "player-connection-mode"
    // is Listen or Connect, or the command line names "player-connection-ip".
    static bool IsRequested();

    ~PlayerConnection() override;

    bool IsServer() const override { return true; }
    void OnDisconnected(uint32_t connectionId, DisconnectReason reason) override;

    // One step: listen when needed, receive and dispatch messages, connect in connect mode,
    // announce, accept. Nothing while disabled or paused.
    void Poll();
    // Closes every connection and socket while paused; restores them on resume.
    void SetPause(bool pause);
    // For good: no more polling, accepting or announcing.
    void Disable() { m_Enabled = false; }
    bool IsEnabled() const { return m_Enabled; }

    // Sends the formatted text {u32 log type, characters} to every connection. Does nothing
    // without a connection, and nothing for a line logged while forwarding one.
    void LogToPlayerConnectionMessage(LogType type, const OxlenGUID& messageId, const char* format, va_list args);

    PlayerConnectionInitiateMode GetMode() const { return m_Mode; }
    const core::string& GetListenAddress() const { return m_ListenAddress; }
    uint16_t GetListenPort() const { return m_ListenPort; }
    bool IsListening() const { return m_ListenSocket != nullptr; }
    bool IsAnnouncing() const { return m_AnnounceSocket != nullptr; }
    const core::string& GetIdentificationString() const { return m_IdentificationString; }

    // Connect mode tries the editor ports from `first` on; tests point it at free ports.
    static void SetEditorPortsForTests(uint16_t first, uint16_t count);

private:
    PlayerConnection();

    void ReadConfiguration();
    void CreateListenSocket();
    void WaitForFirstConnection();
    bool SetupAnnouncement();
    void Announce();
    void AcceptConnections();
    // The connect-mode attempt over every configured address; registers the stream under
    // `connectionId` (a new id when 0). False when no editor could be reached.
    bool TryDirectConnection(uint32_t connectionId);
    int ConnectToEditor(const char* ip, uint16_t port, int timeoutMs);
    bool Handshake(ConnectionSocketInterface& stream, const char* ip, uint16_t port);
    void RegisterPlayerConnection(uint32_t connectionId, uint32_t kind, const sockaddr_in* address,
                                  ConnectionSocketInterface* stream);
    void DropListenSocket();
    void DropAnnounceSocket();
    uint32_t GetIdentificationFlags() const;
    core::string GetIdentificationIP();

    static void HandleNoFurtherConnections(const MessageCallbackData& message);

    bool m_Enabled = true;
    bool m_Paused = false;
    bool m_NetworkReady = false;
    bool m_RunningUnitTests = false;
    bool m_AllowPause = true;
    bool m_ProfilingAtStart = false;
    bool m_ShaderLiveLink = false;
    bool m_CustomPort = false;
    PlayerConnectionInitiateMode m_Mode = PlayerConnectionInitiateMode::None;
    bool m_WaitForConnection = false;
    uint64_t m_WaitTimeoutNs = 10000000000ull;
    core::string m_ListenAddress;
    uint16_t m_ListenPort = kDefaultListenPort;
    uint32_t m_EditorGuid = 0;
    bool m_Debug = false;
    bool m_Multicast = true;
    core::string m_ProjectName;
    core::string m_IdentificationString;
    dynamic_array<core::string> m_ConnectAddresses;
    dynamic_array<ConnectionInfo> m_ConnectionInfos;
    dynamic_array<ConnectionInfo> m_PausedConnections;
    int m_LastInterfaceCount = -1;
    ServerSocket* m_ListenSocket = nullptr;
    MulticastSocket* m_AnnounceSocket = nullptr;
    uint64_t m_LastAcceptTime = 0;
    uint64_t m_LastAnnounceTime = 0;
    uint16_t m_AnnouncePort = kAnnouncePort;
    uint16_t m_AnnounceFailures = 0;
    Mutex m_LogMutex;
    bool m_IsForwardingLog = false;
};

// What the rest of the engine calls.
struct DevConnectionsSetup
{
    core::string dataFolder;
    bool debug = false;
    bool enablePlayerConnection = false;
    bool installLogging = false;
};

// Creates the player connection when enabled and none exists, then applies the logging choice
// whenever one exists. Returns the enable flag (false when the instance existed already).
bool DevConnectionsInitialize(const DevConnectionsSetup& setup);
// Polls the player connection when bit 1 (value 2) of the flags is set.
void DevConnectionsPoll(uint32_t flags);
void DevConnectionsShutdown();
// The local identifier, 0 without a player connection.
uint32_t DevConnectionGetLocalId();

// Forwards console output and clean log lines to the tool while on. Replaces any other log-entry
// handler; off leaves none.
void InstallPlayerConnectionLogging(bool install);

// Sends {u32 name length, name, u32 content length, prefix, data} to every connection.
bool TransferFileOverPlayerConnection(const core::string& name, const void* data, uint32_t size, const void* prefix,
                                      uint32_t prefixSize);
