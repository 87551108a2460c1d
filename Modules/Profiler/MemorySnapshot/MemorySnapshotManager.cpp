#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"

#include <cstring>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotMessages.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotOperation.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotScriptCallbacks.h"
#include "Modules/Profiler/MemorySnapshot/ProfilingScreenshotOperation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace profiling::memory
{
namespace
{
using profiling::debug::ProfilingScreenshotOperation;

constexpr int32_t kStaticInitializeOrder = -201;

MemorySnapshotManager* s_Manager = nullptr;

RegisterRuntimeInitializeAndCleanup s_ManagerInitializeAndCleanup(&StaticInitializeMemorySnapshotManager,
                                                                  &StaticCleanupMemorySnapshotManager,
                                                                  kStaticInitializeOrder);

constinit Marker::MetadataDesc s_PathDesc{nullptr, kOxlenProfilerMarkerDataTypeString,
                                          kOxlenProfilerMarkerDataUnitUndefined, "Path"};
Marker s_TakeSnapshotMarker(kProfilerCategoryOther, "MemoryProfiler.TakeSnapshot", 0, &s_PathDesc);

// Ends the snapshot sample however StartOperation returns.
class TakeSnapshotSample
{
public:
    explicit TakeSnapshotSample(const core::string& path)
    {
        const ProfilerMarkerData metadata = {
            kOxlenProfilerMarkerDataTypeString, {}, static_cast<uint32_t>(path.size() + 1), path.c_str()};
        profiler_emit(&s_TakeSnapshotMarker, kOxlenProfilerMarkerEventTypeBegin, 1, &metadata);
    }
    ~TakeSnapshotSample() { profiler_end(&s_TakeSnapshotMarker); }
    TakeSnapshotSample(const TakeSnapshotSample&) = delete;
    TakeSnapshotSample& operator=(const TakeSnapshotSample&) = delete;
};

// Whether the world runs its player loop; the player loop does not exist yet.
bool IsWorldPlaying()
{
    return false;
}

// The tool that receives profiler data is the profiler connection's.
bool IsProfilerConnected()
{
    const ProfilerConnection* connection = ProfilerConnection::Get();
    return connection != nullptr && connection->IsConnected();
}

uint32_t GetConnectedProfiler()
{
    const ProfilerConnection* connection = ProfilerConnection::Get();
    return connection != nullptr ? connection->GetConnectedProfiler() : ProfilerConnection::kNoConnectedProfiler;
}

// Any peer of the player connection can send requests; only the profiler's tool is answered.
bool IsFromConnectedProfiler(const GeneralConnection::MessageCallbackData& message)
{
    return IsProfilerConnected() && message.connectionId == GetConnectedProfiler();
}

void SendToTool(uint32_t connectionId, const OxlenGUID& messageId, const void* data, uint32_t size,
                GeneralConnection::SendMode mode)
{
    if (PlayerConnection::IsValid())
        PlayerConnection::Get().SendMessage(connectionId, messageId, data, size, mode);
}

void SendEmpty(uint32_t connectionId, const OxlenGUID& messageId)
{
    SendToTool(connectionId, messageId, nullptr, 0, GeneralConnection::kSendModeNonBlocking);
}

// Tells the tool and drops its connection; the profiler connection's disconnection handling
// follows at once and cancels what the tool asked for.
void DropToolConnection(uint32_t connectionId)
{
    if (PlayerConnection::IsValid())
        PlayerConnection::Get().Disconnect(connectionId);
}
} // namespace

MemorySnapshotManager* GetMemorySnapshotManager()
{
    return s_Manager;
}

void StaticInitializeMemorySnapshotManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager =
            OXLEN_NEW_AUTOLABEL(MemorySnapshotManager, kMemMemoryProfiler, "MemoryProfiling", "MemorySnapshotManager");
}

void StaticCleanupMemorySnapshotManager(void*)
{
    OXLEN_DELETE(s_Manager, kMemMemoryProfiler);
}

MemorySnapshotManager::MemorySnapshotManager() : m_Requester(kNoRequester) {}

MemorySnapshotManager::~MemorySnapshotManager()
{
    if (m_SnapshotOperation != nullptr)
        EndOperation(true);
    DestroyScreenshotOperation();
}

void MemorySnapshotManager::StartOperation(uint32_t flags, bool takeScreenshot, const core::string& path,
                                           bool streamToEditor)
{
    TakeSnapshotSample sample(path);
    if (m_SnapshotOperation != nullptr)
        return;
    if (streamToEditor && IsProfilerConnected())
    {
        StreamMemorySnapshotToEditor(flags);
    }
    else if (!path.empty())
    {
        StreamMemorySnapshotToLocalStorage(path, flags);
        if (takeScreenshot && IsWorldPlaying())
            CreateScreenshotOperation(path);
    }
    else
    {
        ErrorString("Provided MemorySnapshot file path is empty, aborting snapshot operation.");
        FinalizeSnapshot(path, false);
    }
}

void MemorySnapshotManager::OnEditorMemorySnapshotRequestMessage(const GeneralConnection::MessageCallbackData& message)
{
    if (s_Manager != nullptr)
        s_Manager->HandleSnapshotRequest(message);
}

void MemorySnapshotManager::OnEditorScreenshotRequestMessage(const GeneralConnection::MessageCallbackData& message)
{
    if (s_Manager != nullptr)
        s_Manager->HandleScreenshotRequest(message);
}

void MemorySnapshotManager::HandleSnapshotRequest(const GeneralConnection::MessageCallbackData& message)
{
    if (!IsFromConnectedProfiler(message))
        return;
    uint32_t flags = 0;
    if (message.size != sizeof(flags) || message.data == nullptr)
    {
        ErrorString("Memory snapshot request passing incorrect data.");
        SendEmpty(message.connectionId, kSnapshotTerminateMessage);
        return;
    }
    memcpy(&flags, message.data, sizeof(flags));
    m_Requester = message.connectionId;
    StartOperation(flags, false, core::string(kMemTempAlloc), true);
}

void MemorySnapshotManager::HandleScreenshotRequest(const GeneralConnection::MessageCallbackData& message)
{
    if (!IsFromConnectedProfiler(message))
        return;
    if (m_ScreenshotOperation != nullptr)
    {
        ErrorString("Received a screenshot request, while there is still a screenshot operation in progress");
        DestroyScreenshotOperation();
    }
    CreateScreenshotOperation(core::string(kMemTempAlloc));
}

void MemorySnapshotManager::CreateScreenshotOperation(const core::string& path)
{
    DestroyScreenshotOperation();
    m_ScreenshotOperation = OXLEN_NEW(ProfilingScreenshotOperation, kMemMemoryProfiler)(path, kMemImage);
}

void MemorySnapshotManager::DestroyScreenshotOperation()
{
    OXLEN_DELETE(m_ScreenshotOperation, kMemMemoryProfiler);
}

void MemorySnapshotManager::SendChunk(const void* data, size_t size, void*)
{
    SendToTool(GetConnectedProfiler(), kSnapshotDataChunkMessage, data, static_cast<uint32_t>(size),
               GeneralConnection::kSendModeBlocking);
}

void MemorySnapshotManager::StreamMemorySnapshotToEditor(uint32_t flags)
{
    m_SnapshotOperation = OXLEN_NEW(MemorySnapshotOperation, kMemMemoryProfiler)(kMemMemoryProfiler);
    m_SnapshotOperation->CreateCustomAllocator();
    m_SnapshotOperation->SetFlags(flags);
    const uint32_t requester = m_Requester;
    if ((flags & kRefuseFlags) != 0)
    {
        EndOperation(true);
        SendEmpty(requester, kSnapshotTerminateMessage);
        return;
    }
    // The operation stays until the disconnection handling cancels it.
    if ((flags & kDropConnectionFlag) != 0)
    {
        DropToolConnection(requester);
        return;
    }
    SendEmpty(requester, kSnapshotDataBeginMessage);
    if ((flags & kDropConnectionAfterBeginFlag) != 0)
    {
        DropToolConnection(requester);
        return;
    }
    m_SnapshotOperation->CaptureSnapshot(&SendChunk, nullptr);
    if ((flags & kAbortAfterCaptureFlag) != 0)
    {
        EndOperation(true);
        SendEmpty(requester, kSnapshotTerminateMessage);
        return;
    }
    SendEmpty(requester, kSnapshotDataEndMessage);
    EndOperation(false);
}

void MemorySnapshotManager::StreamMemorySnapshotToLocalStorage(const core::string& path, uint32_t flags)
{
    m_SnapshotOperation = OXLEN_NEW(MemorySnapshotOperation, kMemMemoryProfiler)(kMemMemoryProfiler);
    const bool initialized = m_SnapshotOperation->Initialize(path, flags);
    if (initialized)
        m_SnapshotOperation->CaptureSnapshot();
    EndOperation(!initialized);
}

void MemorySnapshotManager::EndOperation(bool abort)
{
    MemorySnapshotOperation* operation = m_SnapshotOperation;
    if (operation == nullptr)
        return;
    if (abort)
        operation->Invalidate();
    operation->Finalize();
    m_SnapshotOperation = nullptr;
    OXLEN_DELETE(operation, kMemMemoryProfiler);
}

void MemorySnapshotManager::OnTargetDisconnect(uint32_t playerId)
{
    if (m_Requester == kNoRequester || playerId != m_Requester)
        return;
    m_Requester = kNoRequester;
    if (m_SnapshotOperation != nullptr)
    {
        WarningString("Canceling memory snapshot due to the connection being terminated.");
        EndOperation(true);
    }
    if (m_ScreenshotOperation != nullptr)
    {
        WarningString("Canceling screenshot due to the connection being terminated.");
        m_ScreenshotOperation->Abort();
        DestroyScreenshotOperation();
    }
}

void MemorySnapshotManager::ExecutePendingScreenshotOperation()
{
    if (m_ScreenshotOperation == nullptr ||
        m_ScreenshotOperation->GetState() != ProfilingScreenshotOperation::kStatePending)
        return;
    m_ScreenshotOperation->Start();
    if (IsProfilerConnected() && GetConnectedProfiler() == m_Requester)
    {
        StreamScreenshotToEditor();
    }
    else if (m_ScreenshotOperation->CaptureScreenshot())
    {
        m_ScreenshotOperation->Finalize();
    }
    else
    {
        m_ScreenshotOperation->Abort();
    }
    DestroyScreenshotOperation();
}

void MemorySnapshotManager::StreamScreenshotToEditor()
{
    ProfilingScreenshotOperation::Header header;
    if (!m_ScreenshotOperation->CaptureScreenshot() || !m_ScreenshotOperation->GetHeader(header))
    {
        m_ScreenshotOperation->Abort();
        SendEmpty(m_Requester, kScreenshotTerminateMessage);
        return;
    }
    SendToTool(m_Requester, kScreenshotHeaderMessage, &header, sizeof(header), GeneralConnection::kSendModeBlocking);
    SendToTool(m_Requester, kScreenshotDataMessage, m_ScreenshotOperation->GetImageRawData(),
               static_cast<uint32_t>(header.size), GeneralConnection::kSendModeBlocking);
    SendEmpty(m_Requester, kScreenshotDataEndMessage);
    m_ScreenshotOperation->Finalize();
}
} // namespace profiling::memory
