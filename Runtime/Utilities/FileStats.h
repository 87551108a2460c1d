#pragma once
// Counters of file activity, kept by the file accessor in its one static instance and read by the
// profiler and script code. Every counter is updated atomically from any thread that does file I/O.
#include <atomic>
#include <cstdint>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class FileAccessor;

class FileStats
{
public:
    FileStats() = default;
    FileStats(const FileStats&) = delete;
    FileStats& operator=(const FileStats&) = delete;

    // Sets every counter to 0; the zero-seek switch stays. A concurrent update may be lost or kept.
    void Reset();

    // Counts a seek before it moves the position. With zero-seek recording on and an accessor given
    // (one with a file behind it), also counts the seek when it would leave the position where it is.
    void RecordSeek(VFS::FileOffset offset, FileOrigin origin, const FileAccessor* accessor);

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
