#pragma once
// Starts memory snapshots and profiling screenshots and delivers them: to the connected tool over
// the player connection, or to a file on the device. Requests come from the tool (the two request
// handlers) and from scripts (StartOperation). At most one snapshot operation and one screenshot
// operation exist; a snapshot lives for the call that requested it, a screenshot until the end of
// the next completed frame.
//
// One instance, created at engine start; everything runs on the main thread (handlers run when the
// player connection is polled).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

class MemorySnapshotOperation;

namespace profiling::debug
{
class ProfilingScreenshotOperation;
}

namespace profiling::memory
{
class MemorySnapshotManager
{
public:
    // Flag bits of the tool's protocol beyond the capture flags.
    static constexpr uint32_t kRefuseFlags = 0x18000000;
    static constexpr uint32_t kAbortAfterCaptureFlag = 0x20000000;
    static constexpr uint32_t kDropConnectionFlag = 0x40000000;
    static constexpr uint32_t kDropConnectionAfterBeginFlag = 0x80000000;
    // The requester while no tool asked.
    static constexpr uint32_t kNoRequester = 0xFFFFFFFEu;

    MemorySnapshotManager();
    ~MemorySnapshotManager();
    MemorySnapshotManager(const MemorySnapshotManager&) = delete;
    MemorySnapshotManager& operator=(const MemorySnapshotManager&) = delete;

    // Nothing while a snapshot operation exists. Streams to the tool when asked and a tool is
    // connected, else writes the file at `path` (and, with takeScreenshot while the world plays,
    // leaves a screenshot pending for the same path); an empty path is an error.
    void StartOperation(uint32_t flags, bool takeScreenshot, const core::string& path, bool streamToEditor);

    // The player-connection handlers of the two requests (the profiler connection registers them);
    // both ignore every peer but the profiler connection's tool.
    static void OnEditorMemorySnapshotRequestMessage(const GeneralConnection::MessageCallbackData& message);
    static void OnEditorScreenshotRequestMessage(const GeneralConnection::MessageCallbackData& message);

    // The profiler connection's tool disconnected: when it is the requester, its operations are
    // cancelled.
    void OnTargetDisconnect(uint32_t playerId);
    // Once per completed frame: runs a pending screenshot.
    void ExecutePendingScreenshotOperation();

    // The connection id of the tool that asked (kNoRequester for none).
    uint32_t GetRequester() const { return m_Requester; }
    bool HasSnapshotOperation() const { return m_SnapshotOperation != nullptr; }
    bool HasScreenshotOperation() const { return m_ScreenshotOperation != nullptr; }

private:
    void HandleSnapshotRequest(const GeneralConnection::MessageCallbackData& message);
    void HandleScreenshotRequest(const GeneralConnection::MessageCallbackData& message);
    void StreamMemorySnapshotToEditor(uint32_t flags);
    void StreamMemorySnapshotToLocalStorage(const core::string& path, uint32_t flags);
    void EndOperation(bool abort);
    void StreamScreenshotToEditor();
    void DestroyScreenshotOperation();
    void CreateScreenshotOperation(const core::string& path);
    static void SendChunk(const void* data, size_t size, void* userData);

    MemorySnapshotOperation* m_SnapshotOperation = nullptr;
    profiling::debug::ProfilingScreenshotOperation* m_ScreenshotOperation = nullptr;
    uint32_t m_Requester;
};

// Null outside the engine's lifetime.
MemorySnapshotManager* GetMemorySnapshotManager();
void StaticInitializeMemorySnapshotManager(void* userData);
void StaticCleanupMemorySnapshotManager(void* userData);
} // namespace profiling::memory
