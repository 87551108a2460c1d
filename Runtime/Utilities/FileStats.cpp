#include "Runtime/Utilities/FileStats.h"

void FileStats::Reset()
{
    for (std::atomic<uint64_t>* counter : {&openCalls, &closeCalls, &readCalls, &writeCalls, &seekCalls, &zeroSeeks,
                                           &successfulOpens, &successfulCloses, &bytesRead, &bytesWritten})
        counter->exchange(0, std::memory_order_relaxed);
}
