#pragma once
// The profiler's side of the player connection. It remembers which connected tool receives
// profiler data (the last one to connect), answers the tool's control messages (capture on and
// off, deep profiling, memory record mode, audio capture flags, enabled categories, marker filter,
// object memory profile, function queries) and sends the capture stream's header and blocks to it
// as data messages.
//
// Every peer of the player connection can send these messages, so the connection inherits its
// reach from the player connection, which listens on loopback unless told otherwise. Payloads come
// from the peer: each handler checks their length before it reads.
//
// One instance (s_Instance) from engine start, after the profiler and the player connection, to
// player shutdown. Handlers run on the main thread from the player connection's poll;
// SendFrameDataToEditor runs on the profiler's dispatcher thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Utilities/OxlenGUID.h"

class ProfilerConnection
{
public:
    // The connected profiler while no tool receives profiler data.
    static constexpr uint32_t kNoConnectedProfiler = 0xFFFFFFFEu;

    static const OxlenGUID kProfilerPlayerInfoMessage;
    static const OxlenGUID kProfilerDataMessage;
    static const OxlenGUID kProfilerEnableCaptureMessage;
    static const OxlenGUID kProfilerSetDeepProfilerModeMessage;
    static const OxlenGUID kProfilerSetMemoryRecordMode;
    static const OxlenGUID kProfilerSetAudioCaptureFlags;
    static const OxlenGUID kObjectMemoryProfileSnapshot;
    static const OxlenGUID kObjectMemoryProfileDataMessage;
    static const OxlenGUID kProfilerQueryInstrumentableFunctions;
    static const OxlenGUID kProfilerQueryFunctionCallees;
    static const OxlenGUID kProfilerFunctionsDataMessage;
    static const OxlenGUID kProfilerSetMarkerFiltering;
    static const OxlenGUID kProfilerSetEnabledCategoriesMessage;

    // The player info payload: version, three scripting-profiler flags, platform, engine version.
    static constexpr uint32_t kPlayerInfoVersion = 2;
    static constexpr size_t kPlayerInfoSize = 31;

    static std::atomic<ProfilerConnection*> s_Instance;

    // Decides what the start-up recording becomes (a capture file, a tool connected at start-up, or
    // nothing), then creates the instance and registers its handlers.
    static void Initialize();
    // Unregisters the handlers and frees the instance.
    static void Cleanup();
    static ProfilerConnection* Get() { return s_Instance.load(std::memory_order_acquire); }

    void PrepareConnections();
    void RemoveConnections();

    bool IsConnected() const { return GetConnectedProfiler() != kNoConnectedProfiler; }
    uint32_t GetConnectedProfiler() const { return m_ConnectedProfiler.load(std::memory_order_acquire); }

    // One data message to the connected tool, blocking until it is queued; false without a tool.
    bool SendFrameDataToEditor(const void* data, size_t size);

    // The 31 bytes a newly connected tool receives first.
    static void BuildPlayerInfo(uint8_t (&payload)[kPlayerInfoSize]);

private:
    ProfilerConnection() = default;
    ProfilerConnection(const ProfilerConnection&) = delete;
    ProfilerConnection& operator=(const ProfilerConnection&) = delete;

    // Only the connected tool controls capture; other peers are ignored where that matters.
    bool IsFromConnectedProfiler(const GeneralConnection::MessageCallbackData& message) const
    {
        return message.connectionId == GetConnectedProfiler();
    }
    bool SendToConnectedProfiler(const OxlenGUID& messageId, const void* data, size_t size,
                                 GeneralConnection::SendMode mode);

    // The message handlers of the tool's requests, registered and removed together.
    static void SetMessageHandlers(bool install);
    static void HandleConnection(uint32_t connectionId);
    static void HandleDisconnection(uint32_t connectionId, GeneralConnection::DisconnectReason reason);
    static void HandleEnableCapture(const GeneralConnection::MessageCallbackData& message);
    static void HandleSetDeepProfilerMode(const GeneralConnection::MessageCallbackData& message);
    static void HandleSetMemoryRecordMode(const GeneralConnection::MessageCallbackData& message);
    static void HandleSetAudioCaptureFlags(const GeneralConnection::MessageCallbackData& message);
    static void HandleObjectMemoryProfileSnapshot(const GeneralConnection::MessageCallbackData& message);
    static void HandleQueryInstrumentableFunctions(const GeneralConnection::MessageCallbackData& message);
    static void HandleQueryFunctionCallees(const GeneralConnection::MessageCallbackData& message);
    static void HandleSetMarkerFiltering(const GeneralConnection::MessageCallbackData& message);
    static void HandleSetEnabledCategories(const GeneralConnection::MessageCallbackData& message);

    std::atomic<uint32_t> m_ConnectedProfiler{kNoConnectedProfiler};
};
