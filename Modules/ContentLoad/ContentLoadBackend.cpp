#include "Modules/ContentLoad/ContentLoadBackend.h"

#include <algorithm>

#include "Modules/ContentLoad/ContentLoadBackendFile.h"
#include "Modules/ContentLoad/ContentLoadDiagnostics.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/ContentObjectReading.h"
#include "Modules/ContentLoad/FileStreamerReader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kInitialFreeListNodes = 32;
constexpr uint64_t kHeaderSize = 48;

profiling::Marker s_AddToIntegrateQueueMarker(profiling::kProfilerCategoryLoading, "ContentLoad.AddToIntegrateQueue", 0);

struct ReadObjectParams
{
    ContentLoadFileContextBE* file;
    FileStreamerReader* reader;
    FileStreamerReader* ownReader;
    uint32_t first;
    uint32_t count;
};

bool IsStreamEnd(int32_t status)
{
    return status != kFileStreamEventNone;
}
} // namespace

IContentLoadBackendInterface* CreateContentLoadSystemBackend(MemLabelId label, MemLabelId jobLabel,
                                                             IContentLoadFrontendBEInterface* frontend)
{
    return OXLEN_NEW_ALIGNED(ContentLoadBackend, label, 64)(label, jobLabel, frontend);
}

ContentLoadBackend::ContentLoadBackend(MemLabelId label, MemLabelId jobLabel, IContentLoadFrontendBEInterface* frontend,
                                       uint32_t pageCount, uint32_t pageSize)
    : m_Label(label), m_JobLabel(jobLabel), m_FreeList(kInitialFreeListNodes, label),
      m_FileStreamer(label, pageCount, pageSize), m_Frontend(frontend), m_Commands(m_FreeList, label), m_Files(label),
      m_StateUpdates(m_FreeList, label), m_Update(&UpdateThreadedStatic, this)
{
}

ContentLoadBackend::~ContentLoadBackend()
{
    // Files still loading are cancelled and driven to their end: their jobs and reads refer to them.
    m_CancelAll.store(true, std::memory_order_release);
    for (;;)
    {
        m_Update.QueueUpdate();
        m_Update.WaitForIdle();
        if (m_FileCount.load(std::memory_order_acquire) == 0)
            break;
        if (!JobSystem::ExecuteOneJobQueueJob())
            Thread::Sleep(0.0001);
    }
    m_FileStreamer.WaitForIdle();
    void* unused = nullptr;
    while (m_StateUpdates.Dequeue(unused))
    {
    }
}

int32_t ContentLoadBackend::GetFileState(ContentFileId id) const
{
    auto found = m_Files.find(id);
    return found != m_Files.end() ? found->second->state : -1;
}

void ContentLoadBackend::PushCommand(int32_t type, ContentFileId id, ContentLoadFileContext* context)
{
    m_Commands.Enqueue(reinterpret_cast<void*>(intptr_t(type)), reinterpret_cast<void*>(uintptr_t(id)), context);
    m_Update.QueueUpdate();
}

void ContentLoadBackend::LoadContentFile(ContentLoadFileContext* context)
{
    PushCommand(kBackendCommandLoad, 0, context);
}

void ContentLoadBackend::RequestLoadCancellation(ContentLoadFileContext* context)
{
    PushCommand(kBackendCommandCancel, context->file->id, nullptr);
}

void ContentLoadBackend::QueueStateMachineUpdate(ContentFileId id)
{
    m_StateUpdates.Enqueue(reinterpret_cast<void*>(uintptr_t(id)));
    m_Update.QueueUpdate();
}

void ContentLoadBackend::OnFileStreamEvent(FileStreamEvent event, void* userData, FileStreamerPage* page)
{
    ContentLoadFileContextBE& file = *static_cast<ContentLoadFileContextBE*>(userData);
    // The file's id first: once its last event is queued, the update job may end the file.
    const ContentFileId id = file.id;
    ContentLoadBackend& backend = file.backend;
    file.ioEvents.Enqueue(reinterpret_cast<void*>(intptr_t(event)), page);
    backend.QueueStateMachineUpdate(id);
}

void ContentLoadBackend::UpdateThreaded()
{
    dynamic_array<ContentLoadFileContextBE*> updates(kMemTempAlloc);
    const auto addUpdate = [&](ContentLoadFileContextBE* file) {
        if (std::find(updates.begin(), updates.end(), file) == updates.end())
            updates.push_back(file);
    };

    void* words[3];
    while (m_Commands.Dequeue(words[0], words[1], words[2]))
    {
        const int32_t type = int32_t(reinterpret_cast<intptr_t>(words[0]));
        if (type == kBackendCommandLoad)
        {
            BeginLoad(static_cast<ContentLoadFileContext*>(words[2]), updates);
        }
        else if (type == kBackendCommandCancel)
        {
            auto found = m_Files.find(ContentFileId(reinterpret_cast<uintptr_t>(words[1])));
            if (found == m_Files.end())
                continue;
            found->second->cancelRequested = true;
            addUpdate(found->second);
        }
        else
        {
            ErrorString("Unkonwn Command!");
        }
    }
    if (m_CancelAll.load(std::memory_order_acquire))
    {
        for (auto& file : m_Files)
        {
            file.second->cancelRequested = true;
            addUpdate(file.second);
        }
    }
    void* entry = nullptr;
    while (m_StateUpdates.Dequeue(entry))
    {
        auto found = m_Files.find(ContentFileId(reinterpret_cast<uintptr_t>(entry)));
        if (found != m_Files.end())
            addUpdate(found->second);
    }
    for (ContentLoadFileContextBE* file : updates)
    {
        const ContentFileId id = file->id;
        if (PumpContentFileState(*file))
            EndLoad(id);
    }
}

void ContentLoadBackend::BeginLoad(ContentLoadFileContext* context, dynamic_array<ContentLoadFileContextBE*>& updates)
{
    ContentLoadFileContextBE* file =
        OXLEN_NEW(ContentLoadFileContextBE, m_JobLabel)(*this, context, m_FreeList, m_JobLabel);
    m_Files[file->id] = file;
    m_FileCount.store(uint32_t(m_Files.size()), std::memory_order_release);
    updates.push_back(file);
}

void ContentLoadBackend::EndLoad(ContentFileId id)
{
    auto found = m_Files.find(id);
    ContentLoadFileContextBE* file = found->second;
    m_Files.erase(found);
    OXLEN_DELETE(file, m_JobLabel);
    m_FileCount.store(uint32_t(m_Files.size()), std::memory_order_release);
}

void ContentLoadBackend::RegisterDependencies(ContentLoadFileContextBE& file)
{
    for (ContentLoadFile* dependency : file.GetFile().dependencies)
    {
        if (dependency == nullptr)
            continue;
        auto found = m_Files.find(dependency->id);
        if (found == m_Files.end())
            continue;
        ++file.waitingDependencyCount;
        found->second->dependents.push_back(&file);
    }
}

void ContentLoadBackend::IntegratePendingFileIO(ContentLoadFileContextBE& file)
{
    void* words[3];
    while (file.ioEvents.Dequeue(words[0], words[1], words[2]))
    {
        const int32_t event = int32_t(reinterpret_cast<intptr_t>(words[0]));
        FileStreamerPage* page = static_cast<FileStreamerPage*>(words[1]);
        if (event != kFileStreamEventPage)
        {
            file.ioStatus = event;
            if (file.blockingReader != nullptr)
                file.blockingReader->EndStream();
            continue;
        }
        if (!file.blockingRead)
        {
            file.pages.push_back(page);
            continue;
        }
        // The blocking read job takes its pages as they come; after it, nothing needs them.
        if (file.blockingReaderActive)
            file.blockingReader->AddPageStreamed(page);
        page->Release();
    }
}

void ContentLoadBackend::FailShortFile(ContentLoadFileContextBE& file, const char* what)
{
    ErrorStringMsg("ContentFile %s ended before its %s", file.GetFile().path.c_str(), what);
    file.failed = true;
    file.state = kDirectHandleStateWaitForCanceling;
}

bool ContentLoadBackend::ReadHeader(ContentLoadFileContextBE& file)
{
    const FileStreamerPage& first = *file.pages[0];
    uint64_t headerSize = 0;
    uint64_t metadataSize = 0;
    if (!SerializedFile::GetHeaderInfoFromData(first.GetBuffer(), first.GetBytesRead(), headerSize, metadataSize) ||
        metadataSize > first.GetFileSize() || kHeaderSize + metadataSize > first.GetFileSize())
    {
        ErrorStringMsg("ContentFile %s is not a serialized file, or its metadata lies past its end (%llu bytes)",
                       file.GetFile().path.c_str(), (unsigned long long)first.GetFileSize());
        file.failed = true;
        return false;
    }
    // The metadata is read from pages that are all held at once.
    const uint64_t poolBytes = uint64_t(m_FileStreamer.GetPageCount()) * m_FileStreamer.GetPageSize();
    if (kHeaderSize + metadataSize > poolBytes)
    {
        ErrorStringMsg("ContentFile %s has %llu bytes of metadata, more than the %llu bytes of the file streamer's pages",
                       file.GetFile().path.c_str(), (unsigned long long)metadataSize, (unsigned long long)poolBytes);
        file.failed = true;
        return false;
    }
    file.metadataEnd = kHeaderSize + metadataSize;
    return true;
}

// Shared by a file and its waiter job; the last of the two to let go frees it.
struct ExplicitDependencyWaiter
{
    Mutex mutex;
    // Null once the file has ended.
    ContentLoadBackend* backend;
    ContentFileId id;
    MemLabelId label;
    std::atomic<int32_t> references{2};

    void Release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        ExplicitDependencyWaiter* self = this;
        const MemLabelId owner = label;
        OXLEN_DELETE(self, owner);
    }
};

void ReleaseExplicitDependencyWaiter(ExplicitDependencyWaiter* waiter)
{
    if (waiter == nullptr)
        return;
    {
        Mutex::AutoLock lock(waiter->mutex);
        waiter->backend = nullptr;
    }
    waiter->Release();
}

void ContentLoadBackend::ScheduleExplicitDependencyWaiter(ContentLoadFileContextBE& file)
{
    file.waiter = OXLEN_NEW(ExplicitDependencyWaiter, m_JobLabel)();
    file.waiter->backend = this;
    file.waiter->id = file.id;
    file.waiter->label = m_JobLabel;
    // The job's own fence is not kept: the record tells it whether the file is still there.
    JobFence fence;
    ScheduleJobDependsInternal(fence, &ExplicitDependencyWaiterJob, file.waiter, file.frontend->explicitDependencyFence);
    ClearFenceWithoutSync(fence);
}

void ContentLoadBackend::ExplicitDependencyWaiterJob(void* userData)
{
    ExplicitDependencyWaiter* waiter = static_cast<ExplicitDependencyWaiter*>(userData);
    {
        Mutex::AutoLock lock(waiter->mutex);
        if (waiter->backend != nullptr)
            waiter->backend->QueueStateMachineUpdate(waiter->id);
    }
    waiter->Release();
}

void ContentLoadBackend::ProcessMetadataJob(void* userData)
{
    ContentLoadFileContextBE& file = *static_cast<ContentLoadFileContextBE*>(userData);
    const ContentFileId id = file.id;
    ContentLoadBackend& backend = file.backend;
    ProcessContentMetadata(file);
    file.metadataProcessed.store(true, std::memory_order_release);
    backend.QueueStateMachineUpdate(id);
}

void ContentLoadBackend::ReadObjectsJob(void* userData)
{
    ReadObjectParams& params = *static_cast<ReadObjectParams*>(userData);
    ContentLoadFileContextBE& file = *params.file;
    ReadContentObjects(file, params.first, params.count, *params.reader);
    if (params.reader->HasFailed())
        file.readFailed.store(true, std::memory_order_relaxed);
    params.reader->ReleaseAllPages();
    if (params.ownReader != nullptr)
        OXLEN_DELETE(params.ownReader, file.label);
    const ContentFileId id = file.id;
    ContentLoadBackend& backend = file.backend;
    const MemLabelId label = file.label;
    file.readJobsFinished.fetch_add(1, std::memory_order_acq_rel);
    OXLEN_FREE(label, &params);
    backend.QueueStateMachineUpdate(id);
}

void ContentLoadBackend::CreateReadJob(ContentLoadFileContextBE& file, uint32_t count)
{
    ReadObjectParams* params = static_cast<ReadObjectParams*>(OXLEN_MALLOC(m_JobLabel, sizeof(ReadObjectParams)));
    params->file = &file;
    params->first = file.nextObject;
    params->count = count;
    params->ownReader = nullptr;
    if (file.blockingRead)
    {
        params->reader = file.blockingReader;
        file.blockingReaderActive = true;
    }
    else
    {
        params->ownReader = OXLEN_NEW(FileStreamerReader, m_JobLabel)(file.GetFile().path, m_FileStreamer.GetPageSize(), false, nullptr,
                                                                       m_JobLabel);
        params->reader = params->ownReader;
    }
    for (FileStreamerPage* page : file.pages)
        params->reader->AddPage(page);
    file.nextObject += count;

    // Pages no object still to be read needs go back at once.
    size_t keep = 0;
    if (file.nextObject < file.fileIDs.size())
    {
        const uint64_t nextStart = file.objectInfos[file.nextObject]->byteStart;
        while (keep < file.pages.size() && file.pages[keep]->GetEnd() <= nextStart)
            ++keep;
    }
    else
    {
        keep = file.pages.size();
    }
    for (size_t i = 0; i < keep; ++i)
        file.pages[i]->Release();
    file.pages.erase(file.pages.begin(), file.pages.begin() + keep);

    ++file.readJobsScheduled;
    // Chained: the read jobs of one file run one after another, in object order.
    JobFence previous = file.readFence;
    ClearFenceWithoutSync(file.readFence);
    ScheduleJobDependsInternal(file.readFence, &ReadObjectsJob, params, previous);
}

void ContentLoadBackend::ScheduleReadJobs(ContentLoadFileContextBE& file)
{
    uint64_t available = 0;
    if (file.blockingRead)
        available = file.stream.fileSize;
    else if (!file.pages.empty())
        available = file.pages.back()->GetEnd();
    uint32_t count = 0;
    const uint32_t objectCount = uint32_t(file.fileIDs.size());
    while (file.nextObject + count < objectCount)
    {
        const SerializedFile::ObjectInfo& info = *file.objectInfos[file.nextObject + count];
        if (info.byteStart + info.byteSize > available)
            break;
        ++count;
    }
    if (count > 0)
        CreateReadJob(file, count);
}

void ContentLoadBackend::FinishMetadata(ContentLoadFileContextBE& file)
{
    CompleteFenceInternal(file.metadataFence);
    file.metadataPages.clear_dealloc();
    if (file.metadataFailed.load(std::memory_order_acquire))
    {
        file.failed = true;
        file.state = kDirectHandleStateWaitForCanceling;
        return;
    }
    // Objects larger than the pool minus one page are read while their pages stream in.
    const uint64_t poolBytes = uint64_t(m_FileStreamer.GetPageCount() - 1) * m_FileStreamer.GetPageSize();
    file.blockingRead = poolBytes < file.largestObjectSize;
    if (file.blockingRead)
        file.blockingReader = OXLEN_NEW(FileStreamerReader, m_JobLabel)(file.GetFile().path, m_FileStreamer.GetPageSize(), true,
                                                                         &m_FreeList, m_JobLabel);
    if (ContentFileDebugEnabled())
        ContentFileDebugPrint(file.id, "LargestObjectSize is %llu. blockingReadHandle: %d",
                              (unsigned long long)file.largestObjectSize, file.blockingRead ? 1 : 0);
    // A stream that ended before the file's last page was delivered must not leave the reader
    // waiting.
    if (file.blockingReader != nullptr && IsStreamEnd(file.ioStatus))
        file.blockingReader->EndStream();
    file.state = kDirectHandleStateReadingObjects;
}

void ContentLoadBackend::Complete(ContentLoadFileContextBE& file)
{
    file.ReleasePageList();
    for (ContentLoadFileContextBE* dependent : file.dependents)
    {
        if (--dependent->waitingDependencyCount == 0)
            QueueStateMachineUpdate(dependent->id);
    }
    file.state = kDirectHandleStateWaitingForIntegrate;
    ContentLoadFileContext& frontend = *file.frontend;
    const bool failed = file.failed || file.readFailed.load(std::memory_order_acquire);
    frontend.success.store(!file.cancelled && !failed, std::memory_order_relaxed);
    frontend.backendDone.store(true, std::memory_order_release);
    file.frontend = nullptr;
    if (m_Frontend != nullptr)
        m_Frontend->NotifyFileLoadComplete();
}

bool ContentLoadBackend::PumpContentFileState(ContentLoadFileContextBE& file)
{
    IntegratePendingFileIO(file);
    const bool debug = ContentFileDebugEnabled();
    if (debug)
        ContentFileDebugPrint(file.id, "Entering State Update State: %s, Pages: %d", GetDirectHandleStateName(file.state),
                              int(file.pages.size()));
    const int32_t ioStatus = file.ioStatus;
    bool handedBack = false;
    for (bool advanced = true; advanced && !handedBack;)
    {
        const int32_t before = file.state;
        switch (file.state)
        {
            case kDirectHandleStateInitialize:
                RegisterDependencies(file);
                file.state = kDirectHandleStateWaitingForExplicitDependency;
                break;
            case kDirectHandleStateWaitingForExplicitDependency:
                if (file.cancelRequested)
                {
                    file.cancelled = true;
                    file.state = kDirectHandleStateWaitForCanceling;
                    file.ioStatus = kFileStreamEventCancelled;
                }
                else if (IsFenceDone(file.frontend->explicitDependencyFence))
                {
                    file.state = kDirectHandleStateWaitingForDependencies;
                }
                else if (file.waiter == nullptr)
                {
                    ScheduleExplicitDependencyWaiter(file);
                    QueueStateMachineUpdate(file.id);
                }
                break;
            case kDirectHandleStateWaitingForDependencies:
                if (file.waitingDependencyCount > 0)
                    break;
                if (file.cancelRequested)
                {
                    file.cancelled = true;
                    file.ioStatus = kFileStreamEventCancelled;
                    file.state = kDirectHandleStateWaitForCanceling;
                    break;
                }
                m_FileStreamer.ReadFileAsync(file.GetFile().path, file.stream, &OnFileStreamEvent, &file);
                file.state = kDirectHandleStateWaitForLegacyHeader;
                break;
            case kDirectHandleStateWaitForLegacyHeader:
                if (ioStatus == kFileStreamEventError && file.pages.empty())
                {
                    file.failed = true;
                    file.state = kDirectHandleStateWaitForCanceling;
                }
                else if (file.cancelRequested)
                {
                    file.cancelled = true;
                    file.stream.cancel.store(true, std::memory_order_release);
                    file.state = kDirectHandleStateWaitForCanceling;
                }
                else if (!file.pages.empty())
                {
                    file.state = ReadHeader(file) ? kDirectHandleStateWaitForMetadataFileIO
                                                  : kDirectHandleStateWaitForCanceling;
                }
                else if (IsStreamEnd(ioStatus))
                {
                    FailShortFile(file, "header");
                }
                break;
            case kDirectHandleStateWaitForMetadataFileIO:
                if (file.pages.back()->GetEnd() < file.metadataEnd)
                {
                    if (IsStreamEnd(ioStatus))
                        FailShortFile(file, "metadata");
                    break;
                }
                file.metadataPages = file.pages;
                ScheduleJobInternal(file.metadataFence, &ProcessMetadataJob, &file);
                file.state = kDirectHandleStateWaitForMetadataProcessing;
                break;
            case kDirectHandleStateWaitForMetadataProcessing:
                if (file.metadataProcessed.load(std::memory_order_acquire))
                    FinishMetadata(file);
                break;
            case kDirectHandleStateReadingObjects:
                ScheduleReadJobs(file);
                if (file.nextObject == file.fileIDs.size())
                    file.state = kDirectHandleStateWaitForReadObjects;
                else if (ioStatus == kFileStreamEventError || (IsStreamEnd(ioStatus) && !file.blockingRead))
                    FailShortFile(file, "objects' data");
                break;
            case kDirectHandleStateWaitForReadObjects:
                // Every object has its pages: what arrives from here on is past the last object.
                file.ReleasePageList();
                if (file.readJobsFinished.load(std::memory_order_acquire) != file.readJobsScheduled)
                    break;
                if (file.readFence.handle != 0)
                    CompleteFenceInternal(file.readFence);
                if (file.blockingReader != nullptr)
                {
                    file.blockingReaderActive = false;
                    OXLEN_DELETE(file.blockingReader, m_JobLabel);
                    file.blockingReader = nullptr;
                }
                {
                    ProfilerMarkerScope sample(s_AddToIntegrateQueueMarker);
                    QueueContentObjectsForIntegration(file);
                }
                // Scenes carry no lighting data the engine could load: there is no realtime global
                // illumination to hand it to.
                file.state = kDirectHandleStateWaitForCompletion;
                break;
            case kDirectHandleStateWaitForCanceling:
                file.ReleasePageList();
                if (IsStreamEnd(file.ioStatus) || file.stream.callback == nullptr)
                    file.state = kDirectHandleStateWaitForCompletion;
                break;
            case kDirectHandleStateWaitForCompletion:
                file.ReleasePageList();
                if (!IsStreamEnd(file.ioStatus) && file.stream.callback != nullptr)
                    break;
                // A file that failed while reading still has read jobs that refer to it.
                if (file.readJobsFinished.load(std::memory_order_acquire) != file.readJobsScheduled)
                    break;
                if (file.readFence.handle != 0)
                    CompleteFenceInternal(file.readFence);
                Complete(file);
                handedBack = true;
                break;
            default:
                break;
        }
        advanced = file.state != before;
    }
    if (debug)
        ContentFileDebugPrint(handedBack ? 0 : file.id, "Leaving Statue Update. State: %s, Pages: %d",
                              GetDirectHandleStateName(file.state), int(file.pages.size()));
    return handedBack;
}
