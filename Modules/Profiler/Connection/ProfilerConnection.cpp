// The profiler connection's life: the start-up decision, the instance, handler registration, the
// connected tool's arrival and departure, and sends to it.
#include "Modules/Profiler/Connection/ProfilerConnection.h"

#include <cstring>

#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotMessages.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/OxlenVersion.h"

// The text form: each group of eight digits is one word, least significant digit first.
const OxlenGUID ProfilerConnection::kProfilerPlayerInfoMessage = StringToGUID("94d3ae57ca4b4ed98408b827f180853d");
const OxlenGUID ProfilerConnection::kProfilerDataMessage = StringToGUID("c58d77184f4b4b59b3fffc6f800ae10e");
const OxlenGUID ProfilerConnection::kProfilerEnableCaptureMessage = StringToGUID("2257466d0e0e47da89826cf04e68135c");
const OxlenGUID ProfilerConnection::kProfilerSetDeepProfilerModeMessage =
    StringToGUID("bf0c550cd24d498cbb28380a8467622d");
const OxlenGUID ProfilerConnection::kProfilerSetMemoryRecordMode = StringToGUID("c48d097f8fea463494b8f08b0b55d05a");
const OxlenGUID ProfilerConnection::kProfilerSetAudioCaptureFlags = StringToGUID("1e792ecb5c9f4a8381d0d03528b6ae7b");
const OxlenGUID ProfilerConnection::kObjectMemoryProfileSnapshot = StringToGUID("14473694eb0a4963870aaab63efb7507");
const OxlenGUID ProfilerConnection::kObjectMemoryProfileDataMessage = StringToGUID("8584ee18ea264718873cd92b109a0761");
const OxlenGUID ProfilerConnection::kProfilerQueryInstrumentableFunctions =
    StringToGUID("302b3998e168478eb8713b086c7693a9");
const OxlenGUID ProfilerConnection::kProfilerQueryFunctionCallees = StringToGUID("d8f38a5539cc4b608792c273efe6a969");
const OxlenGUID ProfilerConnection::kProfilerFunctionsDataMessage = StringToGUID("e2acb618e8c8465a901eb7b6f667cc41");
const OxlenGUID ProfilerConnection::kProfilerSetMarkerFiltering = StringToGUID("18207525e148469ea059ec2cdfb026a5");
const OxlenGUID ProfilerConnection::kProfilerSetEnabledCategoriesMessage =
    StringToGUID("77a4016e6b86420b8ede43de4e66a3f5");

constinit std::atomic<ProfilerConnection*> ProfilerConnection::s_Instance{nullptr};

namespace
{
profiling::Profiler* GetProfiler()
{
    return profiling::Profiler::s_ProfilerInstance.load(std::memory_order_acquire);
}

// What the recording that profiler start-up may have switched on becomes: it survives only into a
// capture file that was set up or, with "profiler-enable", into a tool already connected.
void DecideStartupRecording(profiling::Profiler& profiler)
{
    const bool toolConnected = PlayerConnection::IsValid() && PlayerConnection::Get().HasConnections();
    if (profiling::g_ProfilerEnableOption && toolConnected)
    {
        if (profiler.InitializeStartupProfilingToLogFile(true))
            profiler.SetProfilerConnectionStreamEnabled(false);
        return;
    }
    if (!profiler.InitializeStartupProfilingToLogFile(profiling::g_ProfilerEnableOption))
        profiler.DisableAndDiscardPendingData();
    profiler.SetProfilerConnectionStreamEnabled(false);
}

void WriteLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}
} // namespace

void ProfilerConnection::Initialize()
{
    if (Get() != nullptr)
        return;
    if (profiling::Profiler* profiler = GetProfiler())
        DecideStartupRecording(*profiler);
    ProfilerConnection* instance =
        OXLEN_NEW_AUTOLABEL(ProfilerConnection, kMemProfiler, "Profiling", "ProfilerConnection");
    s_Instance.store(instance, std::memory_order_release);
    instance->PrepareConnections();
}

void ProfilerConnection::Cleanup()
{
    ProfilerConnection* instance = Get();
    if (instance == nullptr)
        return;
    // The dispatcher thread writes through this instance: the output to the tool goes first, and its
    // removal waits for a write in flight.
    if (profiling::Profiler* profiler = GetProfiler())
        profiler->SetProfilerConnectionStreamEnabled(false);
    instance->RemoveConnections();
    s_Instance.store(nullptr, std::memory_order_release);
    OXLEN_DELETE(instance, kMemProfiler);
}

void ProfilerConnection::SetMessageHandlers(bool install)
{
    struct Entry
    {
        const OxlenGUID& id;
        GeneralConnection::MessageHandler handler;
    };
    const Entry entries[] = {
        {kProfilerEnableCaptureMessage, &HandleEnableCapture},
        {kProfilerSetDeepProfilerModeMessage, &HandleSetDeepProfilerMode},
        {kProfilerSetMemoryRecordMode, &HandleSetMemoryRecordMode},
        {kProfilerSetAudioCaptureFlags, &HandleSetAudioCaptureFlags},
        {kObjectMemoryProfileSnapshot, &HandleObjectMemoryProfileSnapshot},
        {kProfilerQueryInstrumentableFunctions, &HandleQueryInstrumentableFunctions},
        {kProfilerQueryFunctionCallees, &HandleQueryFunctionCallees},
        {kProfilerSetMarkerFiltering, &HandleSetMarkerFiltering},
        {kProfilerSetEnabledCategoriesMessage, &HandleSetEnabledCategories},
        {profiling::memory::kSnapshotRequestMessage,
         &profiling::memory::MemorySnapshotManager::OnEditorMemorySnapshotRequestMessage},
        {profiling::memory::kScreenshotRequestMessage,
         &profiling::memory::MemorySnapshotManager::OnEditorScreenshotRequestMessage},
    };
    PlayerConnection& connection = PlayerConnection::Get();
    for (const Entry& entry : entries)
    {
        if (install)
            connection.RegisterMessageHandler(entry.id, entry.handler);
        else
            connection.UnregisterMessageHandler(entry.id, entry.handler);
    }
}

void ProfilerConnection::PrepareConnections()
{
    if (!PlayerConnection::IsValid())
        return;
    PlayerConnection::Get().RegisterConnectionHandler(&HandleConnection);
    PlayerConnection::Get().RegisterDisconnectionHandler(&HandleDisconnection);
    SetMessageHandlers(true);
}

void ProfilerConnection::RemoveConnections()
{
    if (!PlayerConnection::IsValid())
        return;
    PlayerConnection::Get().UnregisterConnectionHandler(&HandleConnection);
    PlayerConnection::Get().UnregisterDisconnectionHandler(&HandleDisconnection);
    SetMessageHandlers(false);
}

bool ProfilerConnection::SendFrameDataToEditor(const void* data, size_t size)
{
    return SendToConnectedProfiler(kProfilerDataMessage, data, size, GeneralConnection::kSendModeBlocking);
}

bool ProfilerConnection::SendToConnectedProfiler(const OxlenGUID& messageId, const void* data, size_t size,
                                                 GeneralConnection::SendMode mode)
{
    const uint32_t connectionId = GetConnectedProfiler();
    if (connectionId == kNoConnectedProfiler || !PlayerConnection::IsValid() ||
        size > GeneralConnection::kMaxMessageSize)
        return false;
    return PlayerConnection::Get().SendMessage(connectionId, messageId, data, uint32_t(size), mode);
}

void ProfilerConnection::BuildPlayerInfo(uint8_t (&payload)[kPlayerInfoSize])
{
    WriteLE32(payload, kPlayerInfoVersion);
    // No scripting profiler exists: deep profiling is neither supported nor on.
    payload[4] = 0;
    payload[5] = 0;
    payload[6] = 0;
    WriteLE32(payload + 7, uint32_t(systeminfo::GetRuntimePlatform()));
    for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
        WriteLE32(payload + 11 + 4 * field,
                  OxlenVersion::kCurrentVersion.GetField(static_cast<OxlenVersion::Field>(field)));
}

void ProfilerConnection::HandleConnection(uint32_t connectionId)
{
    ProfilerConnection* self = Get();
    if (self == nullptr)
        return;
    // The last tool to connect receives profiler data.
    self->m_ConnectedProfiler.store(connectionId, std::memory_order_release);
    uint8_t playerInfo[kPlayerInfoSize];
    BuildPlayerInfo(playerInfo);
    self->SendToConnectedProfiler(kProfilerPlayerInfoMessage, playerInfo, sizeof(playerInfo),
                                  GeneralConnection::kSendModeBlocking);
}

void ProfilerConnection::HandleDisconnection(uint32_t connectionId, GeneralConnection::DisconnectReason)
{
    ProfilerConnection* self = Get();
    if (self == nullptr || connectionId != self->GetConnectedProfiler())
        return;
    if (profiling::memory::MemorySnapshotManager* manager = profiling::memory::GetMemorySnapshotManager())
        manager->OnTargetDisconnect(connectionId);

    if (profiling::Profiler* profiler = GetProfiler())
    {
        profiler->SetProfilerConnectionStreamEnabled(false);
        if (profiler->GetDispatcher()->StreamCount() == 0)
        {
            profiler_set_enabled(false);
            dynamic_array<profiling::Category*> categories(kMemTempAlloc);
            if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
                manager->GetAllCategories(categories);
            for (const profiling::Category* category : categories)
                profiler_set_category_enable(category->id, false);
        }
    }
    self->m_ConnectedProfiler.store(kNoConnectedProfiler, std::memory_order_release);
}
