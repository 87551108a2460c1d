#include "Runtime/File/AsyncReadManagerMetrics.h"

#include <utility>

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManagerMetricsFilters.h"
#include "Runtime/File/AsyncReadSamples.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

namespace
{
std::atomic<AsyncReadManagerMetrics*> gAsyncReadManagerMetrics{nullptr};

double TicksToNanoseconds()
{
    const OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio ratio =
        OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    return double(ratio.ticksToNanosecondsNumerator) / double(ratio.ticksToNanosecondsDenominator);
}

// The byte range of read `index` of the command; false when the command has no such read.
bool GetRead(const AsyncReadCommand& command, int index, ReadCommand& read)
{
    if (const ReadCommandArray* batch = command.readCommands)
    {
        if (batch->readCommands == nullptr || index < 0 || index >= batch->commandCount)
            return false;
        read = batch->readCommands[index];
        return true;
    }
    read = {command.buffer, command.offset, command.size};
    return index == 0;
}

bool IsUnfinished(const AsyncReadManagerRequestMetric& record)
{
    return record.state == kProcessingStateInQueue || record.state == kProcessingStateReading;
}
} // namespace

AsyncReadManagerMetrics::AsyncReadManagerMetrics(MemLabelId label)
    : m_Collecting(false), m_StartTicks(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks()),
      m_TicksToNanoseconds(TicksToNanoseconds()), m_NonManagerBytesRead(0),
      m_Records(SetCurrentMemoryOwner(label)), m_TiedRecords(0)
{
}

double AsyncReadManagerMetrics::GetCurrentTime() const
{
    const uint64_t ticks = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks() - m_StartTicks;
    return double(ticks) * m_TicksToNanoseconds / 1000.0;
}

void AsyncReadManagerMetrics::AddRequest(AsyncReadCommand* command, FileReadType readType, int index)
{
    ReadCommand read;
    if (!IsCollecting() || !GetRead(*command, index, read))
        return;
    Mutex::AutoLock lock(m_Mutex);
    AsyncReadManagerRequestMetric& record = m_Records.emplace_back();
    record.offsetBytes = read.offset;
    record.sizeBytes = read.size;
    record.assetTypeId = uint64_t(int64_t(command->assetContext.assetTypeId));
    if (command->readCommands != nullptr)
    {
        record.batchReadCount = command->readCommands->commandCount;
        record.isBatchRead = true;
    }
    record.indexInBatch = index;
    record.state = kProcessingStateInQueue;
    record.readType = readType;
    record.priorityLevel = command->priority;
    record.subsystem = command->assetContext.subsystem;
    record.requestTime = GetCurrentTime();
    record.lastReportTime = record.requestTime;
    record.assetName = command->assetContext.assetName;
    record.fileName = command->path;
    record.command = command;
    record.buffer = read.buffer;
    m_TiedRecords.fetch_add(1, std::memory_order_relaxed);
}

void AsyncReadManagerMetrics::UpdateRequestOnRead(AsyncReadCommand* command, int index)
{
    if (!FollowsReads())
        return;
    Mutex::AutoLock lock(m_Mutex);
    AsyncReadManagerRequestMetric* record = FindTiedRecord(command, index);
    if (record == nullptr)
        return;
    record->timeInQueue = GetCurrentTime() - record->requestTime;
    record->state = kProcessingStateReading;
    ReadCommand read;
    if (GetRead(*command, index, read))
        record->sizeBytes = read.size;
}

void AsyncReadManagerMetrics::UpdateRequestOnCompletion(AsyncReadCommand* command, AsyncReadCommand::Status status,
                                                        int index)
{
    if (!FollowsReads())
        return;
    ProfilerMarkerScope sample(gAsyncReadUpdateMetrics);
    Mutex::AutoLock lock(m_Mutex);
    AsyncReadManagerRequestMetric* record = FindTiedRecord(command, index);
    if (record == nullptr)
        return;
    const bool delivered = status == AsyncReadCommand::kStatusComplete || status == AsyncReadCommand::kStatusTruncated;
    if (delivered || status == AsyncReadCommand::kStatusFailed)
    {
        record->totalTime = GetCurrentTime() - record->requestTime;
        record->state = delivered ? kProcessingStateCompleted : kProcessingStateFailed;
    }
    Untie(*record);
}

void AsyncReadManagerMetrics::UpdateRequestOnCancel(AsyncReadCommand* command)
{
    if (!FollowsReads())
        return;
    ProfilerMarkerScope sample(gAsyncReadUpdateMetrics);
    Mutex::AutoLock lock(m_Mutex);
    const double now = GetCurrentTime();
    const bool queued = command->status.load(std::memory_order_relaxed) == AsyncReadCommand::kStatusInProgress;
    for (AsyncReadManagerRequestMetric& record : m_Records)
    {
        if (record.command != command)
            continue;
        record.totalTime = now - record.requestTime;
        if (queued)
            record.timeInQueue = record.totalTime;
        record.state = kProcessingStateCanceled;
        Untie(record);
        if (command->readCommands == nullptr)
            break;
    }
}

void AsyncReadManagerMetrics::AddFileReadInfo(uint64_t bytes, const void* buffer)
{
    if (!IsCollecting())
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    Mutex::AutoLock lock(m_Mutex);
    for (AsyncReadManagerRequestMetric& record : m_Records)
    {
        const uintptr_t destination = reinterpret_cast<uintptr_t>(record.buffer);
        if (record.state == kProcessingStateReading && address >= destination &&
            address - destination < record.sizeBytes)
        {
            record.currentBytesRead += bytes;
            return;
        }
    }
    m_NonManagerBytesRead += bytes;
}

AsyncReadManagerMetrics::Records AsyncReadManagerMetrics::GetMetrics_Filtered(const AsyncReadManagerMetricsFilters* filters,
                                                                              bool clear, bool markReported)
{
    Records result(kMemTempAlloc);
    Mutex::AutoLock lock(m_Mutex);
    // Taken under the lock, so that no record is younger than it.
    const double now = float(GetCurrentTime());
    result.reserve(m_Records.size());
    for (AsyncReadManagerRequestMetric& record : m_Records)
    {
        if (filters != nullptr && !filters->CompareFiltersToMetric(record))
            continue;
        AsyncReadManagerRequestMetric& copy = result.emplace_back(record);
        if (IsUnfinished(copy))
        {
            copy.totalTime = float(now - copy.requestTime);
            if (copy.state == kProcessingStateInQueue)
                copy.timeInQueue = copy.totalTime;
        }
        if (markReported)
            record.lastReportTime = now;
    }
    if (clear)
        ClearCompletedRequestsNoLock();
    return result;
}

AsyncReadManagerSummaryMetrics
AsyncReadManagerMetrics::GetCurrentSummaryMetricsWithFilters(const AsyncReadManagerMetricsFilters* filters, bool clear)
{
    AsyncReadManagerSummaryMetrics summary;
    Mutex::AutoLock lock(m_Mutex);
    summary.CalculateSummaryMetrics(m_Records, filters, float(GetCurrentTime()));
    if (clear)
        ClearCompletedRequestsNoLock();
    return summary;
}

void AsyncReadManagerMetrics::ClearCompletedRequests()
{
    Mutex::AutoLock lock(m_Mutex);
    ClearCompletedRequestsNoLock();
}

uint64_t AsyncReadManagerMetrics::GetTotalSizeNonASRMReadsBytes(bool clear)
{
    Mutex::AutoLock lock(m_Mutex);
    const uint64_t bytes = m_NonManagerBytesRead;
    if (clear)
        m_NonManagerBytesRead = 0;
    return bytes;
}

AsyncReadManagerRequestMetric* AsyncReadManagerMetrics::FindTiedRecord(const AsyncReadCommand* command, int index)
{
    for (AsyncReadManagerRequestMetric& record : m_Records)
    {
        if (record.command == command && record.indexInBatch == index)
            return &record;
    }
    return nullptr;
}

void AsyncReadManagerMetrics::Untie(AsyncReadManagerRequestMetric& record)
{
    record.command = nullptr;
    m_TiedRecords.fetch_sub(1, std::memory_order_relaxed);
}

void AsyncReadManagerMetrics::ClearCompletedRequestsNoLock()
{
    ProfilerMarkerScope sample(gAsyncReadClearMetrics);
    size_t kept = 0;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (!IsUnfinished(m_Records[i]))
            continue;
        if (i != kept)
            m_Records[kept] = std::move(m_Records[i]);
        ++kept;
    }
    m_Records.erase(m_Records.begin() + kept, m_Records.end());
}

void InitializeAsyncReadManagerMetrics()
{
    if (gAsyncReadManagerMetrics.load(std::memory_order_relaxed) != nullptr)
        return;
    gAsyncReadManagerMetrics.store(OXLEN_NEW_AUTOLABEL(AsyncReadManagerMetrics, kMemFile, "Managers",
                                                       "AsyncReadManagerMetrics", kMemFile),
                                   std::memory_order_release);
    LocalFileSystemPosix::SetReadReporter(&AddFileRead);
}

void ShutdownAsyncReadManagerMetrics()
{
    LocalFileSystemPosix::SetReadReporter(nullptr);
    AsyncReadManagerMetrics* metrics = gAsyncReadManagerMetrics.exchange(nullptr, std::memory_order_acq_rel);
    OXLEN_DELETE(metrics, kMemFile);
}

AsyncReadManagerMetrics* GetAsyncReadManagerMetrics()
{
    return gAsyncReadManagerMetrics.load(std::memory_order_acquire);
}

void AddFileRead(uint64_t bytes, void* buffer)
{
    if (AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics())
        metrics->AddFileReadInfo(bytes, buffer);
}
