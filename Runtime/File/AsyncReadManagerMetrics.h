#pragma once
// Records every read that passes through the asynchronous read manager: when it was asked for, how
// long it waited and took, what arrived and how it ended; and counts the bytes of local file reads
// that no recorded read was waiting for. Nothing is recorded until StartCollecting.
//
// The hooks run on the reader thread, on callers of synchronous reads and (AddFileReadInfo) on any
// thread that reads a local file; the queries come from the main thread. One mutex guards the
// records and the byte count. It is the innermost lock: the read manager takes its own first, and
// nothing here takes another while holding it.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManagerRequestMetric.h"
#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AsyncReadManagerMetricsFilters;

class AsyncReadManagerMetrics
{
public:
    typedef dynamic_array<AsyncReadManagerRequestMetric> Records;

    explicit AsyncReadManagerMetrics(MemLabelId label);
    AsyncReadManagerMetrics(const AsyncReadManagerMetrics&) = delete;
    AsyncReadManagerMetrics& operator=(const AsyncReadManagerMetrics&) = delete;

    void StartCollecting() { m_Collecting.store(true, std::memory_order_relaxed); }
    // Keeps the records. Reads recorded before go on being followed until they end, so that no
    // record stays "in queue" or "reading" after its command has gone.
    void StopCollecting() { m_Collecting.store(false, std::memory_order_relaxed); }
    bool IsCollecting() const { return m_Collecting.load(std::memory_order_relaxed); }

    // The hooks of the read manager. A read is recorded only while collecting, and only when the
    // command has read `index` (a batch without its array has none).
    void AddRequest(AsyncReadCommand* command, FileReadType readType, int index);
    void UpdateRequestOnRead(AsyncReadCommand* command, int index);
    void UpdateRequestOnCompletion(AsyncReadCommand* command, AsyncReadCommand::Status status, int index);
    void UpdateRequestOnCancel(AsyncReadCommand* command);
    // `bytes` arrived at `buffer` from a local file: they belong to the reading record whose
    // destination holds the buffer, else to the reads outside the manager. Only while collecting.
    void AddFileReadInfo(uint64_t bytes, const void* buffer);

    // Copies of the records that pass the filters (all without), in the order added; reads in queue
    // or reading show their times up to now. The live records note the time of this report unless
    // `markReported` is false (for scripts that fill a list of their own). `clear` then drops the
    // finished records.
    Records GetMetrics(bool clear) { return GetMetrics_Filtered(nullptr, clear); }
    Records GetMetrics_Filtered(const AsyncReadManagerMetricsFilters* filters, bool clear, bool markReported = true);
    AsyncReadManagerSummaryMetrics GetCurrentSummaryMetrics(bool clear)
    {
        return GetCurrentSummaryMetricsWithFilters(nullptr, clear);
    }
    AsyncReadManagerSummaryMetrics GetCurrentSummaryMetricsWithFilters(const AsyncReadManagerMetricsFilters* filters,
                                                                       bool clear);
    // Keeps only the records in queue or reading.
    void ClearCompletedRequests();
    uint64_t GetTotalSizeNonASRMReadsBytes(bool clear);

    // Microseconds since this object was created.
    double GetCurrentTime() const;

private:
    AsyncReadManagerRequestMetric* FindTiedRecord(const AsyncReadCommand* command, int index);
    void Untie(AsyncReadManagerRequestMetric& record);
    bool FollowsReads() const { return IsCollecting() || m_TiedRecords.load(std::memory_order_relaxed) > 0; }
    void ClearCompletedRequestsNoLock();

    std::atomic<bool> m_Collecting;
    const uint64_t m_StartTicks;
    const double m_TicksToNanoseconds;
    uint64_t m_NonManagerBytesRead;
    Records m_Records;
    // Records whose command has not ended yet.
    std::atomic<int32_t> m_TiedRecords;
    Mutex m_Mutex;
};

// The engine's instance exists between these two; the read manager's start and clean-up call them.
// Shut down only once the read manager has stopped and no other thread reads local files any more.
void InitializeAsyncReadManagerMetrics();
void ShutdownAsyncReadManagerMetrics();
// Null outside that span.
AsyncReadManagerMetrics* GetAsyncReadManagerMetrics();
// The local file system's report of every read it performed.
void AddFileRead(uint64_t bytes, void* buffer);
