#include "Runtime/Utilities/FileStats.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

void FileStats::Reset()
{
    for (std::atomic<uint64_t>* counter : {&openCalls, &closeCalls, &readCalls, &writeCalls, &seekCalls, &zeroSeeks,
                                           &successfulOpens, &successfulCloses, &bytesRead, &bytesWritten})
        counter->exchange(0, std::memory_order_relaxed);
}

void FileStats::RecordSeek(VFS::FileOffset offset, FileOrigin origin, const FileAccessor* accessor)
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
