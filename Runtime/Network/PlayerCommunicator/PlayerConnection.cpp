#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Format/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketStream.h"
#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/FormatString.h"

static_assert(sizeof(PlayerConnection::ConnectionInfo) == 24, "ConnectionInfo is 24 bytes");
static_assert(sizeof(sockaddr_in) == sizeof(PlayerConnection::ConnectionInfo::address));

namespace
{
// Off unless the boot configuration or the command line asks for a connection.
BootConfig::Parameter<PlayerConnectionInitiateMode> s_ModeParameter("player-connection-mode",
                                                                    PlayerConnectionInitiateMode::None);
BootConfig::Parameter<unsigned int> s_EditorGuidParameter("player-connection-guid", 0);
BootConfig::Parameter<bool> s_DebugParameter("player-connection-debug", false);
BootConfig::Parameter<bool> s_AllowPauseParameter("player-connection-allow-pause", true);
BootConfig::Parameter<bool> s_MulticastParameter("player-connection-multicast", true);
BootConfig::Parameter<int> s_WaitTimeoutParameter("player-connection-wait-timeout", -1);
constexpr char kListenAddressKey[] = "player-connection-listen-address";
// Loopback: a development listener is reachable from other machines only when asked for.
BootConfig::Parameter<const char*> s_ListenAddressParameter(kListenAddressKey, "127.0.0.1");
constexpr char kConnectIPKey[] = "player-connection-ip";
BootConfig::Parameter<const char*> s_ConnectIPParameter(kConnectIPKey, nullptr);
BootConfig::Parameter<const char*> s_ProjectNameParameter("player-connection-project-name", "");
BootConfig::Parameter<const char*> s_ConnectionNameParameter("player-connection-name", nullptr);

profiling::Marker s_PlayerConnectionPollMarker(profiling::kProfilerCategoryOverhead, "PlayerConnection.Poll",
                                               profiling::Marker::kFlagNone);

constexpr char kDefaultListenAddress[] = "127.0.0.1";
constexpr char kMulticastAddress[] = "225.0.0.222";
constexpr char kLinkLocalBroadcastAddress[] = "169.254.255.255";
constexpr uint8_t kMulticastTTL = 31;
constexpr uint64_t kSecondNs = 1000000000ull;
constexpr uint64_t kFastAnnounceIntervalNs = 5000000ull;
constexpr uint16_t kMaxAnnounceFailures = 100;
constexpr int kResumeConnectTimeoutMs = 4000;
constexpr size_t kMaxHostNameLength = 128;

PlayerConnection* s_Instance = nullptr;

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

bool IsLoopbackAddress(const core::string& address)
{
    return strncmp(address.c_str(), "127.", 4) == 0;
}

// An address whose port does not fit 16 bits is refused whole: the address in use stays.
void ReadListenAddress(const char* text, core::string& ip, uint16_t& port)
{
    if (!GetIPAndPort(text, ip, port))
        BootConfig::ReportRefusedValue(kListenAddressKey, text, "ip, ip:port or :port, the port from 0 to 65535",
                                       Format("using %s:%u", ip.c_str(), static_cast<unsigned int>(port)).c_str());
}

// A connect address is checked once, here, so that the connection attempts need not report it.
bool IsConnectAddress(const char* address)
{
    core::string ip(kMemTempAlloc);
    uint16_t port = 0;
    if (GetIPAndPort(address, ip, port))
        return true;
    BootConfig::ReportRefusedValue(kConnectIPKey, address, "editor or editor:port, the port from 0 to 65535",
                                   "it is ignored");
    return false;
}

// At most 128 characters, spaces replaced by "_".
core::string CleanName(core::string_ref name)
{
    core::string cleaned(name.substr(0, kMaxHostNameLength));
    for (size_t i = 0; i < cleaned.size(); ++i)
    {
        if (cleaned[i] == ' ')
            cleaned[i] = '_';
    }
    return cleaned;
}
} // namespace

void PlayerConnection::Initialize(const core::string& dataPath, bool debug)
{
    if (s_Instance != nullptr)
        return;
    PlayerConnection* instance = OXLEN_NEW_AUTOLABEL(PlayerConnection, kMemProfiler, "Profiling", "PlayerConnection");
    s_Instance = instance;
    DebugLog(kLogLevelBasic, "%s",
             core::Format("PlayerConnection initialized from {0} (debug = {1}).", dataPath, debug).c_str());
    instance->RegisterMessageHandler(ConnectionMessageID::kNoFutherConnections, &HandleNoFurtherConnections);
}

void PlayerConnection::Cleanup()
{
    if (s_Instance == nullptr)
        return;
    DebugLog(kLogLevelBasic, "PlayerConnection::Cleanup");
    PlayerConnection* instance = s_Instance;
    // Forgotten first: lines logged while it terminates are not forwarded to it.
    s_Instance = nullptr;
    OXLEN_DELETE(instance, kMemProfiler);
}

PlayerConnection& PlayerConnection::Get()
{
    return *s_Instance;
}

bool PlayerConnection::IsValid()
{
    return s_Instance != nullptr;
}

bool PlayerConnection::IsRequested()
{
    const PlayerConnectionInitiateMode mode = s_ModeParameter;
    if (mode == PlayerConnectionInitiateMode::Listen || mode == PlayerConnectionInitiateMode::Connect)
        return true;
    return HasARGV(kConnectIPKey) && !GetFirstValueForARGV(kConnectIPKey).empty();
}

PlayerConnection::PlayerConnection()
    : GeneralConnection(kMemProfiler), m_ListenAddress(kDefaultListenAddress, kMemProfiler),
      m_ProjectName(kMemProfiler), m_IdentificationString(kMemProfiler), m_ConnectAddresses(kMemProfiler),
      m_ConnectionInfos(kMemProfiler), m_PausedConnections(kMemProfiler)
{
    ReadConfiguration();
    Poll();
}

PlayerConnection::~PlayerConnection()
{
    // Here, while OnDisconnected still reaches this class.
    Terminate();
    DropListenSocket();
    DropAnnounceSocket();
}

void PlayerConnection::ReadConfiguration()
{
    m_RunningUnitTests = ms_RunningUnitTests;
    m_Mode = s_ModeParameter;
    m_EditorGuid = s_EditorGuidParameter;
    m_Debug = s_DebugParameter;
    m_AllowPause = s_AllowPauseParameter && !m_RunningUnitTests;
    m_Multicast = s_MulticastParameter;
    if (BootConfig::HasKey("player-connection-wait-timeout"))
    {
        m_WaitForConnection = true;
        const int seconds = s_WaitTimeoutParameter;
        m_WaitTimeoutNs = seconds < 0 ? 10 * kSecondNs : static_cast<uint64_t>(seconds) * kSecondNs;
    }
    // Announced in the flags only; the profiler owns these keys.
    m_ProfilingAtStart = BootConfig::ParameterData<bool>("profiler-enable", BootConfig::GetGlobalConfig(), false);
    m_ShaderLiveLink = BootConfig::ParameterData<bool>("shader-livelink-enable", BootConfig::GetGlobalConfig(), false);

    const char* projectName = s_ProjectNameParameter;
    m_ProjectName = TruncateName(projectName != nullptr && projectName[0] != '\0' ? projectName : "<no name>");

    const int addressCount = BootConfig::GetGlobalConfig().GetValueCount(kConnectIPKey);
    for (int i = 0; i < addressCount; ++i)
    {
        const char* address = s_ConnectIPParameter[i];
        if (address != nullptr && IsConnectAddress(address))
            m_ConnectAddresses.push_back(core::string(address, kMemProfiler));
    }

    if (const char* listenAddress = s_ListenAddressParameter)
        ReadListenAddress(listenAddress, m_ListenAddress, m_ListenPort);
    if (HasARGV(kListenAddressKey))
        ReadListenAddress(GetFirstValueForARGV(kListenAddressKey).c_str(), m_ListenAddress, m_ListenPort);
    if (HasARGV(kConnectIPKey))
    {
        const core::string address = GetFirstValueForARGV(kConnectIPKey);
        if (!address.empty() && IsConnectAddress(address.c_str()))
        {
            m_Mode = PlayerConnectionInitiateMode::Connect;
            m_ConnectAddresses.clear();
            m_ConnectAddresses.push_back(core::string(address, kMemProfiler));
        }
    }
    m_CustomPort = m_ListenPort != kDefaultListenPort;

    DebugLog(kLogLevelBasic, "Connection Mode: %s",
             m_Mode == PlayerConnectionInitiateMode::Connect ? "Connect" : "Listen");
    DebugLog(kLogLevelBasic, "Running Unit Tests: %s", BoolText(m_RunningUnitTests));
    DebugLog(kLogLevelBasic, "Allow pause: %s", BoolText(m_AllowPause));
    DebugLog(kLogLevelBasic, "Use Custom Listen Port: %s (%d)", BoolText(m_CustomPort), m_ListenPort);
}

void PlayerConnection::Poll()
{
    if (!m_Enabled || m_Paused || m_Mode == PlayerConnectionInitiateMode::None)
        return;
    if (!m_NetworkReady)
    {
        m_NetworkReady = GetNetworkStackReady();
        if (!m_NetworkReady)
            return;
    }
    ProfilerMarkerScope sample(s_PlayerConnectionPollMarker);

    if (!HasConnections())
    {
        const int interfaceCount = GetLocalhostIPCount();
        if (interfaceCount != m_LastInterfaceCount)
        {
            const core::string hostName = GetHostName();
            if (interfaceCount == 0)
            {
                printf_console("Found NO interfaces on host %s.\n", hostName.c_str());
            }
            else
            {
                LocalIPTable ips;
                GetIPs(ips);
                core::string line(Format("Found %d interfaces on host %s:", interfaceCount, hostName.c_str()));
                for (int i = 0; i < interfaceCount && i < kMaxLocalIPs; ++i)
                    line.append(Format(" %d) %s", i, ips[i]));
                printf_console("%s\n", line.c_str());
            }
            m_LastInterfaceCount = interfaceCount;
            CreateListenSocket();
            DebugLog(kLogLevelBasic, "Started listening to [%s:%i].", m_ListenAddress.c_str(), m_ListenPort);
        }
    }

    GeneralConnection::Poll();

    if (m_Mode == PlayerConnectionInitiateMode::Connect)
    {
        if (!HasConnections())
            TryDirectConnection(0);
        if (!HasConnections())
            WarningString("Direct connection to host time out.");
        else
            DebugLog(kLogLevelBasic, "Directly connected to [%s:%i].", m_ListenAddress.c_str(), m_ListenPort);
        m_Mode = PlayerConnectionInitiateMode::Listen;
    }

    Announce();
    AcceptConnections();
}

uint32_t PlayerConnection::GetIdentificationFlags() const
{
    uint32_t flags = 2;
    if (m_RunningUnitTests || m_WaitForConnection)
        flags |= 1;
    if (m_ProfilingAtStart || m_ShaderLiveLink)
        flags |= 16;
    return flags;
}

core::string PlayerConnection::GetIdentificationIP()
{
    // A player bound to one address is reachable there only.
    if (m_ListenAddress != "0.0.0.0")
        return m_ListenAddress;
    return GetLocalhostIP();
}

void PlayerConnection::CreateListenSocket()
{
    RefreshLocalhostIP();
    DropListenSocket();
    ServerSocket* listenSocket = OXLEN_NEW(ServerSocket, kMemProfiler)(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const ServerSocket::ListenResult result =
        listenSocket->StartListening(m_ListenAddress.c_str(), m_ListenPort, false);
    if (result == ServerSocket::kListenOk)
    {
        // Port 0 asks for any free port: the one taken is the one announced.
        if (m_ListenPort == 0)
            m_ListenPort = static_cast<uint16_t>(listenSocket->GetPort());
        m_ListenSocket = listenSocket;
        DebugLog(kLogLevelBasic, "[%d/%d] Initialized listen network socket %s:%i.", 0, 1, m_ListenAddress.c_str(),
                 m_ListenPort);
    }
    else
    {
        const int error = errno;
        DebugLog(kLogLevelBasic, "[%d/%d] Failed to initialize listen network socket %s:%i (error: %d).", 0, 1,
                 m_ListenAddress.c_str(), m_ListenPort, error);
        if (result == ServerSocket::kListenBindFailed)
        {
            if (m_CustomPort)
                ErrorString(
                    Format("Unable to setup player connection listen socket with specified port %d.", m_ListenPort)
                        .c_str());
            m_ListenPort = kDefaultListenPort;
            m_CustomPort = false;
        }
        DebugLog(kLogLevelBasic, "All attempts to initialize listen network socket for %s failed.",
                 m_ListenAddress.c_str());
        OXLEN_DELETE(listenSocket, kMemProfiler);
    }

    const core::string hostName = CleanName(GetHostName());
    core::string connectionName(kMemTempAlloc);
    if (HasARGV("connection-id"))
        connectionName = CleanName(GetFirstValueForARGV("connection-id"));
    else if (const char* name = s_ConnectionNameParameter)
        connectionName = CleanName(name);
    else
        connectionName = hostName;
    connectionName = TruncateName(connectionName);
    const core::string idText(Format("%s(%d,%s):%d", systeminfo::GetRuntimePlatformString().c_str(),
                                     systeminfo::GetRuntimePlatform(), connectionName.c_str(), kIdentificationPort));
    const core::string ip = GetIdentificationIP();
    m_IdentificationString.assign(BuildServerIDString(
        ip.c_str(), m_ListenPort, GetIdentificationFlags(), GetLocalGuid(), m_EditorGuid, idText.c_str(),
        m_Debug ? 1 : 0, systeminfo::GetApplicationPackageName().c_str(), m_ProjectName.c_str()));

    if (m_Multicast && !SetupAnnouncement())
        DropAnnounceSocket();
    if (m_WaitForConnection)
        WaitForFirstConnection();
}

void PlayerConnection::WaitForFirstConnection()
{
    DebugLog(kLogLevelBasic, "Waiting for connection from host on [%s:%i]...", m_ListenAddress.c_str(), m_ListenPort);
    const uint64_t start = network::GetTimeNanoseconds();
    uint64_t lastReport = start;
    while (!HasConnections())
    {
        const uint64_t now = network::GetTimeNanoseconds();
        if (m_WaitTimeoutNs != 0 && now - start >= m_WaitTimeoutNs)
        {
            DebugLog(kLogLevelDetailed, "Timed out. Continuing without host connection.");
            return;
        }
        if (now - lastReport >= kSecondNs)
        {
            lastReport = now;
            if (m_WaitTimeoutNs != 0)
                DebugLog(kLogLevelDetailed, "Remaining time:%ds.",
                         static_cast<int>((m_WaitTimeoutNs - (now - start)) / kSecondNs));
        }
        Announce();
        AcceptConnections();
        GeneralConnection::Poll();
        CurrentThread::SleepForSeconds(0.001);
    }
}

bool PlayerConnection::SetupAnnouncement()
{
    DropAnnounceSocket();
    m_AnnounceSocket = OXLEN_NEW(MulticastSocket, kMemProfiler)();
    // A loopback listener announces on the loopback interface only: nobody elsewhere could reach it.
    const bool loopback = IsLoopbackAddress(m_ListenAddress);
    if (!loopback && strncmp(GetLocalhostIP().c_str(), "169.254", 7) == 0)
    {
        if (!m_AnnounceSocket->Initialize(kLinkLocalBroadcastAddress, m_AnnouncePort, false) ||
            !m_AnnounceSocket->SetBroadcast(true))
        {
            ErrorString("Unable to set broadcast mode for player connection socket.");
            return false;
        }
        printf_console("Broadcasting \"%s\" to [%s:%i]...\n", m_IdentificationString.c_str(),
                       kLinkLocalBroadcastAddress, m_AnnouncePort);
        return true;
    }
    if (!m_AnnounceSocket->Initialize(kMulticastAddress, m_AnnouncePort, false) ||
        !m_AnnounceSocket->SetTTL(kMulticastTTL) || !m_AnnounceSocket->SetLoop(true) ||
        (loopback && !m_AnnounceSocket->SetInterface(kDefaultListenAddress)))
    {
        ErrorString("Unable to setup multicast socket for player connection.");
        return false;
    }
    printf_console("Multi-casting \"%s\" to [%s:%i]...\n", m_IdentificationString.c_str(), kMulticastAddress,
                   m_AnnouncePort);
    return true;
}

void PlayerConnection::Announce()
{
    if (m_AnnounceSocket == nullptr)
        return;
    const bool slow = HasConnections() || (!m_RunningUnitTests && !m_WaitForConnection);
    const uint64_t interval = slow ? kSecondNs : kFastAnnounceIntervalNs;
    const uint64_t now = network::GetTimeNanoseconds();
    if (m_LastAnnounceTime != 0 && now - m_LastAnnounceTime <= interval)
        return;
    m_LastAnnounceTime = now;
    if (m_AnnounceSocket->Send(m_IdentificationString.c_str(), m_IdentificationString.size() + 1) >= 0)
    {
        m_AnnounceFailures = 0;
        return;
    }
    const int error = errno;
    if (error == ENETUNREACH)
    {
        DebugLog(kLogLevelBasic, "UDP multicast: network unreachable (error: %d). Dropping the multicast socket.",
                 error);
        DropAnnounceSocket();
    }
    else if (m_AnnounceFailures <= kMaxAnnounceFailures)
    {
        DebugLog(kLogLevelBasic, "UDP multicast failed last %d times (error: %d).", m_AnnounceFailures, error);
        ++m_AnnounceFailures;
    }
    else
    {
        DebugLog(kLogLevelBasic, "UDP multicast failed last %d times (error: %d). Disabling multicast.",
                 kMaxAnnounceFailures, error);
        DropAnnounceSocket();
    }
}

void PlayerConnection::AcceptConnections()
{
    if (m_ListenSocket == nullptr)
        return;
    const uint64_t now = network::GetTimeNanoseconds();
    if (HasConnections() && now - m_LastAcceptTime < kSecondNs)
        return;
    m_LastAcceptTime = now;
    sockaddr_in peer;
    const int descriptor = m_ListenSocket->Accept(peer);
    if (descriptor < 0)
        return;
    DebugLog(kLogLevelBasic, "PlayerConnection accepted from [%s] handle:0x%x.", InAddrToIP(peer).c_str(), descriptor);
    RegisterPlayerConnection(NextConnectionId(), kConnectionAccepted, &peer,
                             OXLEN_NEW(ConnectionSocketStream, kMemProfiler)(descriptor, kMemProfiler));
}

void PlayerConnection::RegisterPlayerConnection(uint32_t connectionId, uint32_t kind, const sockaddr_in* address,
                                                ConnectionSocketInterface* stream)
{
    m_ProfilingAtStart = false;
    DebugLog(kLogLevelBasic, "Player connecting: (%d) ...", connectionId);
    RegisterConnection(connectionId, stream);
    ConnectionInfo info = {connectionId, kind, {}};
    if (address != nullptr)
        memcpy(info.address, address, sizeof(info.address));
    m_ConnectionInfos.push_back(info);
}

void PlayerConnection::OnDisconnected(uint32_t connectionId, DisconnectReason reason)
{
    DebugLog(kLogLevelBasic, "Player disconnecting: (%d Reason: %d) ...", connectionId, reason);
    for (size_t i = 0; i < m_ConnectionInfos.size(); ++i)
    {
        if (m_ConnectionInfos[i].connectionId == connectionId)
        {
            m_ConnectionInfos.erase(m_ConnectionInfos.begin() + i);
            return;
        }
    }
}

void PlayerConnection::DropListenSocket()
{
    if (m_ListenSocket != nullptr)
        OXLEN_DELETE(m_ListenSocket, kMemProfiler);
}

void PlayerConnection::DropAnnounceSocket()
{
    if (m_AnnounceSocket != nullptr)
        OXLEN_DELETE(m_AnnounceSocket, kMemProfiler);
}

void PlayerConnection::SetPause(bool pause)
{
    if (!m_AllowPause || pause == m_Paused)
        return;
    if (pause)
    {
        DebugLog(kLogLevelBasic, "Player entering pause state. Closing connections.");
        DropAnnounceSocket();
        m_LastAnnounceTime = 0;
        m_PausedConnections = m_ConnectionInfos;
        SendMessage(kAllConnections, ConnectionMessageID::kApplicationPauseMessage, nullptr, 0, kSendModeBlocking);
        WaitForFinish();
        DisconnectAll();
        WaitForFinish();
        // Removes the disconnected connections: a paused player keeps no socket open.
        GeneralConnection::Poll();
        DropListenSocket();
        m_LastAcceptTime = 0;
        m_Paused = true;
        m_LastInterfaceCount = -1;
        return;
    }

    DebugLog(kLogLevelBasic, "Player resuming from pause state. Recreate connections %d.",
             static_cast<int>(m_PausedConnections.size()));
    for (size_t i = 0; i < m_PausedConnections.size(); ++i)
    {
        const ConnectionInfo& info = m_PausedConnections[i];
        if (info.kind == kConnectionDirect)
        {
            DebugLog(kLogLevelBasic, "PlayerConnection: Recovering direct connection %d.", info.connectionId);
            TryDirectConnection(info.connectionId);
            continue;
        }
        DebugLog(kLogLevelBasic, "PlayerConnection: Recovering local connection %d.", info.connectionId);
        sockaddr_in address;
        memcpy(&address, info.address, sizeof(address));
        address.sin_port = htons(kSharedEditorPort);
        core::string errorText(kMemTempAlloc);
        const int descriptor = Socket::Connect(address, kResumeConnectTimeoutMs, false, errorText);
        if (descriptor >= 0)
            RegisterPlayerConnection(info.connectionId, kConnectionAccepted, &address,
                                     OXLEN_NEW(ConnectionSocketStream, kMemProfiler)(descriptor, kMemProfiler));
    }
    m_PausedConnections.clear();
    m_Paused = false;
    Poll();
}

void PlayerConnection::HandleNoFurtherConnections(const MessageCallbackData& message)
{
    DebugLog(kLogLevelBasic, "Don,t connect to any devices.");
    if (IsValid())
        Get().Disable();
}
