#pragma once
// One recorded read of the asynchronous read manager, as the read metrics keep it. Script code reads
// the leading MetricsBase by layout, so its fields and offsets are fixed. Times are microseconds
// since the metrics object was created.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AssetContext.h"

struct AsyncReadCommand;

enum ProcessingState : int32_t
{
    // A default record.
    kProcessingStateNone = 0,
    kProcessingStateInQueue = 1,
    kProcessingStateReading = 2,
    kProcessingStateCompleted = 3,
    kProcessingStateFailed = 4,
    kProcessingStateCanceled = 5,
};

enum FileReadType : int32_t
{
    // Performed on the caller's thread (SyncReadRequest).
    kFileReadTypeSync = 0,
    // Queued for the reader thread (AsyncReadRequest).
    kFileReadTypeAsync = 1,
};

struct MetricsBase
{
    uint64_t offsetBytes = 0;
    uint64_t sizeBytes = 0;
    // The command's signed 32-bit type id, sign-extended.
    uint64_t assetTypeId = 0;
    // 0 for a single read.
    int32_t batchReadCount = 0;
    int32_t indexInBatch = 0;
    ProcessingState state = kProcessingStateNone;
    FileReadType readType = kFileReadTypeSync;
    // The command's AsyncReadCommand::Priority.
    int32_t priorityLevel = 0;
    AssetSubsystem subsystem = kAssetSubsystemOther;
    // What the local file system delivered into this read's destination so far.
    uint64_t currentBytesRead = 0;
    double requestTime = 0.0;
    double timeInQueue = 0.0;
    double totalTime = 0.0;
    double lastReportTime = 0.0;
    bool isBatchRead = false;
};

static_assert(sizeof(MetricsBase) == 96);
static_assert(offsetof(MetricsBase, sizeBytes) == 8 && offsetof(MetricsBase, assetTypeId) == 16);
static_assert(offsetof(MetricsBase, batchReadCount) == 24 && offsetof(MetricsBase, indexInBatch) == 28);
static_assert(offsetof(MetricsBase, state) == 32 && offsetof(MetricsBase, readType) == 36);
static_assert(offsetof(MetricsBase, priorityLevel) == 40 && offsetof(MetricsBase, subsystem) == 44);
static_assert(offsetof(MetricsBase, currentBytesRead) == 48 && offsetof(MetricsBase, requestTime) == 56);
static_assert(offsetof(MetricsBase, timeInQueue) == 64 && offsetof(MetricsBase, totalTime) == 72);
static_assert(offsetof(MetricsBase, lastReportTime) == 80 && offsetof(MetricsBase, isBatchRead) == 88);

struct AsyncReadManagerRequestMetric : MetricsBase
{
    core::string assetName;
    core::string fileName;
    // The command the read belongs to while it is queued or reading; null once it has ended.
    AsyncReadCommand* command = nullptr;
    void* buffer = nullptr;
};
