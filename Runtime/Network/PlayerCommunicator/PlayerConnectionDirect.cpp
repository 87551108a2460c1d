// Connect mode: the player connects to a configured editor, proves with a handshake that both
// sides run this protocol for this editor, and falls back to the editor's shared port.
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/PlayerCommunicator/ConnectionSocketStream.h"
#include "Runtime/Network/PlayerCommunicator/LittleEndian.h"
#include "Runtime/Network/Sockets.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Seven characters and a terminating zero; the editor hashes the same text.
constexpr char kHandshakeText[8] = "OxlenPC";
constexpr int kEditorConnectTimeoutMs = 100;
constexpr int kHandshakeTimeoutMs = 300;

uint16_t s_FirstEditorPort = PlayerConnection::kFirstEditorPort;
uint16_t s_EditorPortCount = PlayerConnection::kEditorPortCount;

// CRC-32 of {handshake text, editor port, editor identifier, player identifier}.
uint32_t HandshakeCheck(uint16_t port, uint32_t editorGuid, uint32_t localGuid)
{
    uint8_t block[20];
    memcpy(block, kHandshakeText, sizeof(kHandshakeText));
    network::WriteLE32(block + 8, port);
    network::WriteLE32(block + 12, editorGuid);
    network::WriteLE32(block + 16, localGuid);
    return CRCDone(CRCFeed(CRCBegin(), block, sizeof(block)));
}
} // namespace

void PlayerConnection::SetEditorPortsForTests(uint16_t first, uint16_t count)
{
    s_FirstEditorPort = first;
    s_EditorPortCount = count;
}

int PlayerConnection::ConnectToEditor(const char* ip, uint16_t port, int timeoutMs)
{
    DebugLog(kLogLevelBasic, "Connecting directly to editor  Ip=%s, port=%d ...", ip, port);
    core::string errorText(kMemTempAlloc);
    const int descriptor = Socket::Connect(ip, port, timeoutMs, false, errorText);
    if (descriptor < 0)
        DebugLog(kLogLevelBasic, "Connect failed for direct socket. Ip=%s, port=%d msg=\"%s\"", ip, port,
                 errorText.c_str());
    else
        DebugLog(kLogLevelBasic, "Connecting directly to player \"%s\".", m_IdentificationString.c_str());
    return descriptor;
}

bool PlayerConnection::Handshake(ConnectionSocketInterface& stream, const char* ip, uint16_t port)
{
    const uint32_t check = HandshakeCheck(port, m_EditorGuid, GetLocalGuid());
    uint8_t offer[8];
    network::WriteLE32(offer, check);
    network::WriteLE32(offer + 4, GetLocalGuid());
    DebugLog(kLogLevelDetailed, "[%s:%d] Handshake 1/4 {%u,%u}.", ip, port, check, GetLocalGuid());
    if (!stream.SendAll(offer, sizeof(offer), kHandshakeTimeoutMs))
        return false;

    uint8_t answer[8];
    DebugLog(kLogLevelDetailed, "[%s:%d] Handshake 2/4.", ip, port);
    if (!stream.RecvAll(answer, sizeof(answer), kHandshakeTimeoutMs))
        return false;

    DebugLog(kLogLevelDetailed, "[%s:%d] Handshake 3/4.", ip, port);
    if (!stream.IsConnected() || network::ReadLE32(answer) != check || network::ReadLE32(answer + 4) != m_EditorGuid)
        return false;

    uint8_t length[4];
    network::WriteLE32(length, static_cast<uint32_t>(m_IdentificationString.size()));
    DebugLog(kLogLevelDetailed, "[%s:%d] Handshake 4/4.", ip, port);
    return stream.SendAll(length, sizeof(length), kHandshakeTimeoutMs) &&
           stream.SendAll(m_IdentificationString.c_str(), static_cast<uint32_t>(m_IdentificationString.size()),
                          kHandshakeTimeoutMs);
}

bool PlayerConnection::TryDirectConnection(uint32_t connectionId)
{
    if (m_ConnectAddresses.empty())
    {
        ErrorString("PlayerConnection configuration is missing host ip address");
        return false;
    }
    const uint32_t id = connectionId != 0 ? connectionId : NextConnectionId();
    for (size_t i = 0; i < m_ConnectAddresses.size(); ++i)
    {
        core::string ip(m_ConnectAddresses[i], kMemTempAlloc);
        uint16_t sharedPort = kSharedEditorPort;
        // Only addresses whose port reads were kept (ReadConfiguration).
        (void)GetIPAndPort(m_ConnectAddresses[i], ip, sharedPort);

        for (uint32_t offset = 0; offset < s_EditorPortCount; ++offset)
        {
            const uint16_t port = static_cast<uint16_t>(s_FirstEditorPort + offset);
            DebugLog(kLogLevelBasic, "Attempting connection to editor instance port:  %s:%d.", ip.c_str(), port);
            const int descriptor = ConnectToEditor(ip.c_str(), port, kEditorConnectTimeoutMs);
            if (descriptor < 0)
                continue;
            ConnectionSocketStream* stream = OXLEN_NEW(ConnectionSocketStream, kMemProfiler)(descriptor, kMemProfiler);
            if (Handshake(*stream, ip.c_str(), port))
            {
                DebugLog(kLogLevelBasic, "[%s:%d] Connection was accepted.", ip.c_str(), port);
                RegisterPlayerConnection(id, kConnectionDirect, nullptr, stream);
                return true;
            }
            OXLEN_DELETE(stream, kMemProfiler);
            DebugLog(kLogLevelBasic, "[%s:%d] Connection was rejected, handshake failed.", ip.c_str(), port);
        }

        DebugLog(kLogLevelBasic, "Attempting connection to editor shared port (unsecured) : %s:%d.", ip.c_str(),
                 sharedPort);
        const int descriptor = ConnectToEditor(ip.c_str(), sharedPort, kEditorConnectTimeoutMs);
        if (descriptor >= 0)
        {
            RegisterPlayerConnection(id, kConnectionDirect, nullptr,
                                     OXLEN_NEW(ConnectionSocketStream, kMemProfiler)(descriptor, kMemProfiler));
            return true;
        }
    }
    return false;
}
