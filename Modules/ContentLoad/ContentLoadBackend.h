#pragma once
// ContentLoadBackend: the background half of content loading. One update job at a time drives a
// state machine per file: wait for the caller's fence and for dependencies still loading, stream
// the file in pages, process its metadata in a job (objects are created before their data is
// read), read the objects in jobs as their bytes arrive, queue them for main-thread integration
// and hand the file back to the front end. Bookkeeping takes no lock: commands, state updates and
// stream events travel through lock-free queues.
//
// Commands come from the front end on the main thread; everything else runs on job workers.
#include <atomic>
#include <cstdint>

#include "Modules/ContentLoad/ContentLoadFile.h"
#include "Modules/ContentLoad/ContentLoadInterfaces.h"
#include "Modules/ContentLoad/EasyAtomicQueue.h"
#include "Modules/ContentLoad/FileStreamerSystem.h"
#include "Modules/ContentLoad/ThreadSafeJobUpdateSystem.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ContentLoadFileContextBE;

class ContentLoadBackend : public IContentLoadBackendInterface
{
public:
    enum BackendCommandType : int32_t
    {
        kBackendCommandLoad = 0,
        kBackendCommandCancel = 1,
    };

    static constexpr uint32_t kPageCount = 16;
    static constexpr uint32_t kPageSize = 0x200000;

    ContentLoadBackend(MemLabelId label, MemLabelId jobLabel, IContentLoadFrontendBEInterface* frontend,
                       uint32_t pageCount = kPageCount, uint32_t pageSize = kPageSize);
    // Waits for the update job and the streamer; files still loading are abandoned.
    ~ContentLoadBackend() override;
    ContentLoadBackend(const ContentLoadBackend&) = delete;
    ContentLoadBackend& operator=(const ContentLoadBackend&) = delete;

    void LoadContentFile(ContentLoadFileContext* context) override;
    void RequestLoadCancellation(ContentLoadFileContext* context) override;
    void SetFrontendMessageInterface(IContentLoadFrontendBEInterface* frontend) override { m_Frontend = frontend; }

    // Any thread.
    void QueueStateMachineUpdate(ContentFileId id);
    // Blocks until the update job is idle (tests).
    void WaitForIdle() const { m_Update.WaitForIdle(); }
    // Tests, while the update job is idle: the state of a file being loaded, -1 for none.
    int32_t GetFileState(ContentFileId id) const;
    // Tests: a raw command, as the command queue carries it.
    void PushCommand(int32_t type, ContentFileId id, ContentLoadFileContext* context);

    FileStreamerSystem& GetFileStreamer() { return m_FileStreamer; }
    AtomicNodeFreeList& GetFreeList() { return m_FreeList; }
    MemLabelId GetJobLabel() const { return m_JobLabel; }

private:
    static void UpdateThreadedStatic(void* self) { static_cast<ContentLoadBackend*>(self)->UpdateThreaded(); }
    static void OnFileStreamEvent(FileStreamEvent event, void* userData, FileStreamerPage* page);
    static void ExplicitDependencyWaiterJob(void* userData);
    static void ProcessMetadataJob(void* userData);
    static void ReadObjectsJob(void* userData);

    void UpdateThreaded();
    void BeginLoad(ContentLoadFileContext* context, dynamic_array<ContentLoadFileContextBE*>& updates);
    void EndLoad(ContentFileId id);
    // True once the file has been handed back.
    bool PumpContentFileState(ContentLoadFileContextBE& file);
    void IntegratePendingFileIO(ContentLoadFileContextBE& file);
    void RegisterDependencies(ContentLoadFileContextBE& file);
    bool ReadHeader(ContentLoadFileContextBE& file);
    void FinishMetadata(ContentLoadFileContextBE& file);
    void ScheduleReadJobs(ContentLoadFileContextBE& file);
    void CreateReadJob(ContentLoadFileContextBE& file, uint32_t count);
    void Complete(ContentLoadFileContextBE& file);
    void ScheduleExplicitDependencyWaiter(ContentLoadFileContextBE& file);
    // Ends a file that waits for bytes its stream will never deliver.
    void FailShortFile(ContentLoadFileContextBE& file, const char* what);

    MemLabelId m_Label;
    MemLabelId m_JobLabel;
    AtomicNodeFreeList m_FreeList;
    FileStreamerSystem m_FileStreamer;
    IContentLoadFrontendBEInterface* m_Frontend;
    EasyAtomicQueue m_Commands;
    core::hash_map<ContentFileId, ContentLoadFileContextBE*> m_Files;
    // Kept by the update job for threads that must not read the table.
    std::atomic<uint32_t> m_FileCount{0};
    // Set by the destructor: the update job cancels every file.
    std::atomic<bool> m_CancelAll{false};
    EasyAtomicQueue m_StateUpdates;
    // Destroyed first: no update job runs once the rest goes.
    ThreadSafeJobUpdateSystem m_Update;
};
