#include <vector>

#include <gtest/gtest.h>

#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"

namespace
{
using profiling::DispatchBuffer;
using profiling::DispatchBuffersPool;

constexpr size_t kBufferSize = 0x4000;

struct ThresholdLog
{
    std::vector<bool> calls;
    static void Record(bool exceeded, void* log) { static_cast<ThresholdLog*>(log)->calls.push_back(exceeded); }
};

TEST(DispatchBuffersPool, PopGivesAtLeastTheSizeAndReusesPushedBuffers)
{
    DispatchBuffersPool pool(kMemProfiler, kBufferSize, 1 << 20);
    DispatchBuffer* small = pool.PopBuffer(100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetCapacity(), kBufferSize);
    DispatchBuffer* large = pool.PopBuffer(kBufferSize * 3 + 1);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetCapacity(), kBufferSize * 3 + 1);
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(kBufferSize * 4 + 1));

    pool.PushBuffer(small);
    EXPECT_EQ(pool.GetAvailableBytes(), int64_t(kBufferSize));
    EXPECT_EQ(pool.PopBuffer(kBufferSize), small) << "a pushed buffer is the next one popped";
    EXPECT_EQ(pool.GetAvailableBytes(), 0);
    pool.PushBuffer(small);
    pool.PushBuffer(large);
}

TEST(DispatchBuffersPool, RefusesRequestsAboveTheLargestBuffer)
{
    DispatchBuffersPool pool(kMemProfiler, kBufferSize, 1 << 30);
    EXPECT_EQ(pool.PopBuffer(DispatchBuffer::kMaxCapacity + 1), nullptr);
    EXPECT_EQ(pool.GetAllocatedBytes(), 0);
    DispatchBuffer* largest = pool.PopBuffer(DispatchBuffer::kMaxCapacity);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->GetCapacity(), DispatchBuffer::kMaxCapacity);
    pool.PushBuffer(largest);
}

TEST(DispatchBuffersPool, PreallocatesAQuarterOfTheLimit)
{
    const size_t limit = 64 * kBufferSize;
    DispatchBuffersPool pool(kMemProfiler, kBufferSize, limit);
    pool.PreallocateBuffers();
    EXPECT_EQ(pool.GetAvailableBytes(), int64_t(limit / 4));
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(limit / 4));
    pool.PurgeAvailableBuffers();
    EXPECT_EQ(pool.GetAvailableBytes(), 0);
    EXPECT_EQ(pool.GetAllocatedBytes(), 0);

    // With buffers in use, free ones are added only up to the quarter.
    std::vector<DispatchBuffer*> used;
    for (int i = 0; i < 10; ++i)
        used.push_back(pool.PopBuffer(kBufferSize));
    pool.PreallocateBuffers();
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(limit / 4));
    EXPECT_EQ(pool.GetAvailableBytes(), int64_t(6 * kBufferSize));
    for (DispatchBuffer* buffer : used)
        pool.PushBuffer(buffer);
}

TEST(DispatchBuffersPool, LoweringTheLimitFreesWaitingBuffers)
{
    DispatchBuffersPool pool(kMemProfiler, kBufferSize, 64 * kBufferSize);
    std::vector<DispatchBuffer*> buffers;
    for (int i = 0; i < 8; ++i)
        buffers.push_back(pool.PopBuffer(kBufferSize));
    for (int i = 0; i < 6; ++i)
        pool.PushBuffer(buffers[i]);
    pool.SetMaxUsedMemorySize(4 * kBufferSize);
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(4 * kBufferSize));
    EXPECT_EQ(pool.GetAvailableBytes(), int64_t(2 * kBufferSize));
    // Below what is in use: every waiting buffer goes, the ones in use stay.
    pool.SetMaxUsedMemorySize(kBufferSize);
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(2 * kBufferSize));
    EXPECT_EQ(pool.GetAvailableBytes(), 0);
    // Returned while over the limit: freed, not kept.
    pool.PushBuffer(buffers[6]);
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(kBufferSize));
    EXPECT_EQ(pool.GetAvailableBytes(), 0);
    pool.PushBuffer(buffers[7]);
}

TEST(DispatchBuffersPool, ReportsACrossingOnceUntilHalfTheLimitIsFree)
{
    DispatchBuffersPool pool(kMemProfiler, kBufferSize, 4 * kBufferSize);
    ThresholdLog log;
    pool.SetOnUsedMemoryThresholdCallback(&ThresholdLog::Record, &log);
    std::vector<DispatchBuffer*> buffers;
    for (int i = 0; i < 6; ++i)
        buffers.push_back(pool.PopBuffer(kBufferSize));
    EXPECT_EQ(log.calls, std::vector<bool>{true}) << "the fifth buffer crosses; the sixth reports nothing";

    // Over the limit, returned buffers are freed until the total fits again.
    pool.PushBuffer(buffers[0]);
    pool.PushBuffer(buffers[1]);
    EXPECT_EQ(pool.GetAllocatedBytes(), int64_t(4 * kBufferSize));
    pool.PushBuffer(buffers[2]);
    EXPECT_EQ(log.calls, std::vector<bool>{true});
    pool.PushBuffer(buffers[3]);
    EXPECT_EQ(log.calls, (std::vector<bool>{true, false})) << "two buffers, half the limit, are free again";
    pool.PushBuffer(buffers[4]);
    pool.PushBuffer(buffers[5]);
    EXPECT_EQ(log.calls, (std::vector<bool>{true, false}));
}
} // namespace
