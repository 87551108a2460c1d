#pragma once
// Counters of file activity, kept by the file accessor in its one static instance and read by the
// profiler and script code. Every counter is updated atomically from any thread that does file I/O.
#include <atomic>
#include <cstdint>

// Where a seek offset is measured from.
enum FileOrigin : int32_t
{
    kBeginning = 1,
    kCurrent = 2,
    kEnding = 3,
};

class FileStats
{
public:
    FileStats() = default;
    FileStats(const FileStats&) = delete;
    FileStats& operator=(const FileStats&) = delete;

    // Sets every counter to 0; the zero-seek switch stays. A concurrent update may be lost or kept.
    void Reset();

    // Counts a seek before it moves the position. With zero-seek recording on and an open file,
    // also counts the seek when it would leave the position where it is. Accessor is the file
    // accessor: Position() and Size() of the open file.
    template <typename Accessor>
    void RecordSeek(int64_t offset, FileOrigin origin, const Accessor* accessor)
    {
        seekCalls.fetch_add(1, std::memory_order_relaxed);
        if (accessor == nullptr || !recordZeroSeeks.load(std::memory_order_relaxed))
            return;
        const int64_t position = static_cast<int64_t>(accessor->Position());
        bool zeroSeek = false;
        switch (origin)
        {
            case kBeginning:
                zeroSeek = offset == position;
                break;
            case kCurrent:
                zeroSeek = offset == 0;
                break;
            case kEnding:
                zeroSeek = static_cast<int64_t>(accessor->Size()) + offset == position;
                break;
        }
        if (zeroSeek)
            zeroSeeks.fetch_add(1, std::memory_order_relaxed);
    }

    // When false, seeks are counted but never examined for being redundant.
    std::atomic<bool> recordZeroSeeks{false};
    std::atomic<uint64_t> openCalls{0};
    std::atomic<uint64_t> closeCalls{0};
    std::atomic<uint64_t> readCalls{0};
    std::atomic<uint64_t> writeCalls{0};
    std::atomic<uint64_t> seekCalls{0};
    std::atomic<uint64_t> zeroSeeks{0};
    std::atomic<uint64_t> successfulOpens{0};
    std::atomic<uint64_t> successfulCloses{0};
    std::atomic<uint64_t> bytesRead{0};
    std::atomic<uint64_t> bytesWritten{0};
};
