#include "Runtime/Utilities/FileCounters.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/BuiltinCategories.h"

std::atomic<FileCounters*> FileCounters::s_FileCounters{nullptr};

namespace
{
typedef profiling::Counter::Record Record;

constexpr uint16_t kCounterMarkerFlags = 0x1000;
constexpr uint8_t kUInt64Value = 5;
constexpr uint8_t kCountUnit = 3;
constexpr uint8_t kBytesUnit = 2;
// Published every frame and then zeroed by the profiler.
constexpr uint16_t kPerFrameTotal =
    profiling::Counter::kFlushOnEndOfFrame | profiling::Counter::kResetToZeroOnFlush | profiling::Counter::kSizedValue;
// Published every frame; the file counters zero them themselves once the running totals are taken.
constexpr uint16_t kPerFrameCount = profiling::Counter::kFlushOnEndOfFrame | profiling::Counter::kSizedValue;
// Published by the file counters' own flush.
constexpr uint16_t kRunningTotal = profiling::Counter::kSizedValue;

Record* Create(uint16_t category, const char* name, uint8_t unit, uint16_t counterFlags)
{
    return profiling::Counter::CreateCounterValue(category, name, kCounterMarkerFlags, kUInt64Value, unit,
                                                  sizeof(uint64_t), counterFlags);
}

// Records are null when no profiler existed at creation.
void Add(Record* record, uint64_t count)
{
    if (record != nullptr)
        std::atomic_ref<uint64_t>(record->value).fetch_add(count, std::memory_order_relaxed);
}

uint64_t Load(Record* record)
{
    return record != nullptr ? std::atomic_ref<uint64_t>(record->value).load(std::memory_order_relaxed) : 0;
}

void Store(Record* record, uint64_t value)
{
    if (record != nullptr)
        std::atomic_ref<uint64_t>(record->value).store(value, std::memory_order_relaxed);
}

FileCounters* Counters()
{
    return FileCounters::s_FileCounters.load(std::memory_order_acquire);
}
} // namespace

FileCounters::FileCounters()
{
    const uint16_t fileIO = profiling::kProfilerCategoryFileIO;
    m_FileSeeks = Create(fileIO, "File Seeks", kCountUnit, kPerFrameTotal);
    m_FilesOpened = Create(fileIO, "Files Opened", kCountUnit, kPerFrameCount);
    m_FilesClosed = Create(fileIO, "Files Closed", kCountUnit, kPerFrameCount);
    m_BytesWritten = Create(fileIO, "File Bytes Written", kBytesUnit, kPerFrameTotal);
    m_BytesRead = Create(fileIO, "File Bytes Read", kBytesUnit, kPerFrameTotal);
    m_ReadsInFlight = Create(fileIO, "Reads in Flight", kCountUnit, kRunningTotal);
    m_HandlesOpen = Create(fileIO, "File Handles Open", kCountUnit, kRunningTotal);
    m_ReadsStarted = Create(fileIO, "File Reads Started", kCountUnit, kPerFrameCount);
    m_ReadsFinished = Create(fileIO, "File Reads Finished", kCountUnit, kPerFrameCount);
    static const char* const kAreaNames[kAreaCount] = {"Other Reads",   "Texture Reads", "Virtual Texture Reads",
                                                       "Mesh Reads",    "Audio Reads",   "Scripting Reads",
                                                       "Entities Reads"};
    for (int area = 0; area < kAreaCount; ++area)
        m_AreaReads[area] = Create(profiling::kProfilerCategoryLoading, kAreaNames[area], kBytesUnit, kPerFrameTotal);
}

void FileCounters::Initialize()
{
    if (Counters() != nullptr)
        return;
    s_FileCounters.store(OXLEN_NEW_AUTOLABEL(FileCounters, kMemProfiler, "Profiling", "FileStats"),
                         std::memory_order_release);
}

void FileCounters::Cleanup()
{
    FileCounters* counters = s_FileCounters.exchange(nullptr, std::memory_order_acq_rel);
    OXLEN_DELETE(counters, kMemProfiler);
}

void FileCounters::Flush()
{
    FileCounters* counters = Counters();
    if (counters == nullptr)
        return;
    Store(counters->m_ReadsInFlight,
          Load(counters->m_ReadsStarted) + uint64_t(int64_t(counters->m_ReadsInFlightCarried)));
    Store(counters->m_HandlesOpen, Load(counters->m_FilesOpened) + uint64_t(int64_t(counters->m_HandlesOpenCarried)));
    profiling::Counter::FlushCounter(counters->m_ReadsInFlight);
    profiling::Counter::FlushCounter(counters->m_HandlesOpen);
    Reset();
}

void FileCounters::Reset()
{
    FileCounters* counters = Counters();
    if (counters == nullptr)
        return;
    counters->m_ReadsInFlightCarried = int32_t(Load(counters->m_ReadsInFlight) - Load(counters->m_ReadsFinished));
    counters->m_HandlesOpenCarried = int32_t(Load(counters->m_HandlesOpen) - Load(counters->m_FilesClosed));
    for (Record* record : {counters->m_HandlesOpen, counters->m_FilesOpened, counters->m_FilesClosed,
                           counters->m_ReadsInFlight, counters->m_ReadsStarted, counters->m_ReadsFinished})
        Store(record, 0);
}

void FileCounters::AddSeek()
{
    if (FileCounters* counters = Counters())
        Add(counters->m_FileSeeks, 1);
}

void FileCounters::AddFileOpened()
{
    if (FileCounters* counters = Counters())
        Add(counters->m_FilesOpened, 1);
}

void FileCounters::AddFileClosed()
{
    if (FileCounters* counters = Counters())
        Add(counters->m_FilesClosed, 1);
}

void FileCounters::AddBytesWritten(uint64_t count)
{
    if (FileCounters* counters = Counters())
        Add(counters->m_BytesWritten, count);
}

void FileCounters::AddBytesRead(uint64_t count)
{
    if (FileCounters* counters = Counters())
        Add(counters->m_BytesRead, count);
}

void FileCounters::AddReadStarted()
{
    if (FileCounters* counters = Counters())
        Add(counters->m_ReadsStarted, 1);
}

void FileCounters::AddReadFinished()
{
    if (FileCounters* counters = Counters())
        Add(counters->m_ReadsFinished, 1);
}

void FileCounters::AddAreaBytesRead(ReadArea area, uint64_t count)
{
    if (FileCounters* counters = Counters())
        Add(counters->m_AreaReads[area], count);
}
