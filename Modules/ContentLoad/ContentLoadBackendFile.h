#pragma once
// ContentLoadFileContextBE: the back end's record of one file it is loading, from the load command
// until the file is handed back to the front end. Everything but the atomics belongs to the back
// end's update job; the metadata and read jobs write only their results, flags and counters, which
// the update job reads after completing their fences.
#include <atomic>
#include <cstdint>

#include "Modules/ContentLoad/ContentLoadBackendRemapping.h"
#include "Modules/ContentLoad/ContentLoadFile.h"
#include "Modules/ContentLoad/EasyAtomicQueue.h"
#include "Modules/ContentLoad/FileStreamerSystem.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/DynamicArray.h"

class ContentLoadBackend;
class FileStreamerReader;
struct ContentLoadFileContext;
struct ExplicitDependencyWaiter;

enum DirectHandleState : int32_t
{
    kDirectHandleStateInitialize = 0,
    kDirectHandleStateWaitingForExplicitDependency = 1,
    kDirectHandleStateWaitingForDependencies = 2,
    kDirectHandleStateWaitForLegacyHeader = 3,
    kDirectHandleStateWaitForMetadataFileIO = 4,
    kDirectHandleStateWaitForMetadataProcessing = 5,
    kDirectHandleStateReadingObjects = 6,
    kDirectHandleStateWaitForReadObjects = 7,
    kDirectHandleStateWaitingForSceneProcessing = 8,
    kDirectHandleStateWaitForCanceling = 9,
    kDirectHandleStateWaitForCompletion = 10,
    kDirectHandleStateWaitingForIntegrate = 11,
    kDirectHandleStateCount = 12,
};

// The file lets go of its waiter record; a job still to run then finds no file.
void ReleaseExplicitDependencyWaiter(ExplicitDependencyWaiter* waiter);

// "DirectHandleState_Initialize", ... by state; "Unknown" outside the table.
const char* GetDirectHandleStateName(int32_t state);

struct ContentLoadFileContextBE
{
    ContentLoadFileContextBE(ContentLoadBackend& backend, ContentLoadFileContext* frontend, AtomicNodeFreeList& freeList,
                             MemLabelId label);
    // Releases the pages, readers and the serialized file it still holds.
    ~ContentLoadFileContextBE();
    ContentLoadFileContextBE(const ContentLoadFileContextBE&) = delete;
    ContentLoadFileContextBE& operator=(const ContentLoadFileContextBE&) = delete;

    ContentLoadFile& GetFile() const;
    bool IsScene() const;
    void ReleasePageList();

    // Cleared when the file is handed back.
    ContentLoadFileContext* frontend;
    ContentFileId id;
    SerializedFile* serializedFile = nullptr;
    FileStreamerFile stream;
    // The last stream event other than a page: 0 none yet, or a FileStreamEvent.
    int32_t ioStatus = kFileStreamEventNone;
    LocalRemappingSet remapping;
    // In the order of the objects' data in the file.
    dynamic_array<long long> fileIDs;
    dynamic_array<const SerializedFile::ObjectInfo*> objectInfos;
    dynamic_array<const Oxlen::Type*> types;
    // Per object: its data was read completely.
    dynamic_array<uint8_t> objectRead;
    dynamic_array<ContentLoadFileContextBE*> dependents;
    uint32_t waitingDependencyCount = 0;
    uint32_t nextObject = 0;
    std::atomic<bool> metadataProcessed{false};
    // The metadata could not be read, or it names bytes past the end of the file.
    std::atomic<bool> metadataFailed{false};
    // The job that wakes the file once the caller's fence is done; it may outlive the file (the
    // fence may never complete), so it reaches the file only through this record.
    ExplicitDependencyWaiter* waiter = nullptr;
    JobFence metadataFence;
    JobFence readFence;
    // The pages the metadata job reads: the page list as it was when the job was scheduled.
    dynamic_array<FileStreamerPage*> metadataPages;
    std::atomic<uint32_t> readJobsFinished{0};
    uint32_t readJobsScheduled = 0;
    // A read job met an object it could not read completely.
    std::atomic<bool> readFailed{false};
    bool blockingRead = false;
    // Whether the blocking reader's read job still needs the pages that arrive.
    bool blockingReaderActive = false;
    FileStreamerReader* blockingReader = nullptr;
    uint64_t largestObjectSize = 0;
    bool failed = false;
    bool cancelled = false;
    bool cancelRequested = false;
    // Received and not yet released, in file order.
    dynamic_array<FileStreamerPage*> pages;
    uint64_t metadataEnd = 0;
    int32_t state = kDirectHandleStateInitialize;
    EasyAtomicQueue ioEvents;
    ContentLoadBackend& backend;
    MemLabelId label;
};
