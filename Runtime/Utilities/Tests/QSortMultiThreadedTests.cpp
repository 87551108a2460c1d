#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/QSortBlittableMultiThreaded.h"
#include "Runtime/Utilities/QSortMultiThreaded.h"

namespace
{
// A plain record whose payload tells apart elements of equal keys.
struct KeyedRecord
{
    uint32_t key;
    uint32_t payload;
    bool operator==(const KeyedRecord& other) const { return key == other.key && payload == other.payload; }
};

struct KeyedLess
{
    bool operator()(const KeyedRecord& a, const KeyedRecord& b) const { return a.key < b.key; }
};

struct KeyedEquals
{
    bool operator()(const KeyedRecord& a, const KeyedRecord& b) const { return a.key == b.key; }
};

// `distinctKeys` 0 draws keys from the whole 32-bit range.
std::vector<KeyedRecord> MakeRecords(size_t count, uint32_t distinctKeys, uint32_t seed = 20240611)
{
    std::mt19937 random(seed);
    std::vector<KeyedRecord> records(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t key = distinctKeys == 0 ? static_cast<uint32_t>(random()) : random() % distinctKeys;
        records[i] = KeyedRecord{key, static_cast<uint32_t>(i)};
    }
    return records;
}

std::vector<uint32_t> Keys(const std::vector<KeyedRecord>& records)
{
    std::vector<uint32_t> keys;
    keys.reserve(records.size());
    for (const KeyedRecord& record : records)
        keys.push_back(record.key);
    return keys;
}

std::vector<uint32_t> SortedPayloads(const std::vector<KeyedRecord>& records)
{
    std::vector<uint32_t> payloads;
    payloads.reserve(records.size());
    for (const KeyedRecord& record : records)
        payloads.push_back(record.payload);
    std::sort(payloads.begin(), payloads.end());
    return payloads;
}

const size_t kParallelSizes[] = {0, 1, 31, 63, 64, 65, 255, 256, 257, 1000, 1000000};

// Counts the samples of one marker record, on any thread.
class SampleCounter
{
public:
    SampleCounter()
    {
        m_Node.function = &Count;
        m_Node.userData = this;
        m_Node.next.store(nullptr);
        marker.callbacks.store(&m_Node);
    }

    profiling::Marker marker{profiling::Marker::kRecord, 0, "Test.Sort", 0, nullptr, nullptr};
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};

private:
    static void Count(const profiling::Marker*, uint16_t eventType, uint16_t, const ProfilerMarkerData*, void* self)
    {
        SampleCounter& counter = *static_cast<SampleCounter*>(self);
        if (eventType == kOxlenProfilerMarkerEventTypeBegin)
            counter.begins.fetch_add(1);
        else if (eventType == kOxlenProfilerMarkerEventTypeEnd)
            counter.ends.fetch_add(1);
    }

    profiling::Marker::Callback m_Node;
};

// A job that fills the records only after a while, so that a sort that does not wait for its
// dependency sees the wrong data.
struct LateFill
{
    KeyedRecord* records;
    std::vector<KeyedRecord> contents;

    static void Run(void* self)
    {
        LateFill& fill = *static_cast<LateFill*>(self);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::copy(fill.contents.begin(), fill.contents.end(), fill.records);
    }
};
} // namespace

class QSortMultiThreadedTest : public jobtest::JobSystemTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override { StartJobSystem(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Workers, QSortMultiThreadedTest, testing::Values(0, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("NoWorker") : std::to_string(info.param) + "Workers";
                         });

// The job split runs the very partitioning steps of the serial sort, so even equal keys end in the
// same places.
TEST_P(QSortMultiThreadedTest, RecursiveSplitGivesTheSerialResult)
{
    for (size_t count : kParallelSizes)
    {
        for (uint32_t distinctKeys : {0u, 7u})
        {
            SCOPED_TRACE(testing::Message() << count << " elements, " << distinctKeys << " distinct keys");
            const std::vector<KeyedRecord> input = MakeRecords(count, distinctKeys);

            std::vector<KeyedRecord> serial = input;
            QSortSingleThreaded(serial.begin(), serial.end(), KeyedLess());
            std::vector<KeyedRecord> parallel = input;
            JobFence none;
            QSortMultiThreaded(parallel.data(), parallel.data() + parallel.size(), KeyedLess(), none, nullptr);
            EXPECT_TRUE(parallel == serial);

            std::vector<KeyedRecord> fastSerial = input;
            QSortFastSingleThreaded(fastSerial.begin(), fastSerial.end(), KeyedLess(), KeyedEquals());
            std::vector<KeyedRecord> fastParallel = input;
            QSortFastMultiThreaded(fastParallel.data(), fastParallel.data() + fastParallel.size(), KeyedLess(),
                                   KeyedEquals(), none, nullptr);
            EXPECT_TRUE(fastParallel == fastSerial);
        }
    }
}

// The sample sort orders differently among equal keys: the keys match the serial sort and no
// element is lost.
TEST_P(QSortMultiThreadedTest, SampleSortAndSingleJobSortAsTheSerialSort)
{
    for (size_t count : kParallelSizes)
    {
        for (uint32_t distinctKeys : {0u, 7u})
        {
            SCOPED_TRACE(testing::Message() << count << " elements, " << distinctKeys << " distinct keys");
            const std::vector<KeyedRecord> input = MakeRecords(count, distinctKeys);
            std::vector<KeyedRecord> serial = input;
            QSortSingleThreaded(serial.begin(), serial.end(), KeyedLess());

            std::vector<KeyedRecord> sampled = input;
            JobFence sorted;
            qsort_internal::QSortBlittableMultiThreaded(sorted, sampled.data(), sampled.data() + sampled.size(),
                                                        KeyedLess(), JobFence(), nullptr);
            CompleteFenceInternal(sorted);
            EXPECT_EQ(Keys(sampled), Keys(serial));
            EXPECT_EQ(SortedPayloads(sampled), SortedPayloads(input));

            std::vector<KeyedRecord> single = input;
            JobFence singleSorted;
            ScheduleQSortSingleJob(singleSorted, single.data(), single.data() + single.size(), KeyedLess(), JobFence(),
                                   nullptr);
            CompleteFenceInternal(singleSorted);
            EXPECT_TRUE(single == serial);
        }
    }
}

TEST_P(QSortMultiThreadedTest, SampleSortHandlesAllEqualAndPresortedInput)
{
    const size_t count = 100003;
    std::vector<KeyedRecord> inputs[3] = {MakeRecords(count, 1), MakeRecords(count, 0), MakeRecords(count, 0)};
    std::sort(inputs[1].begin(), inputs[1].end(), KeyedLess());
    std::sort(inputs[2].begin(), inputs[2].end(), [](const KeyedRecord& a, const KeyedRecord& b) { return b.key < a.key; });
    for (const std::vector<KeyedRecord>& input : inputs)
    {
        std::vector<KeyedRecord> records = input;
        JobFence sorted;
        qsort_internal::QSortBlittableMultiThreaded(sorted, records.data(), records.data() + records.size(), KeyedLess(),
                                                    JobFence(), nullptr);
        CompleteFenceInternal(sorted);
        std::vector<KeyedRecord> serial = input;
        QSortSingleThreaded(serial.begin(), serial.end(), KeyedLess());
        EXPECT_EQ(Keys(records), Keys(serial));
        EXPECT_EQ(SortedPayloads(records), SortedPayloads(input));
    }
}

// The sorts read the data only once their dependency is done, also where they sort on the calling
// thread or take samples.
TEST_P(QSortMultiThreadedTest, EverySortWaitsForItsDependency)
{
    for (size_t count : {40ul, 5000ul})
    {
        SCOPED_TRACE(testing::Message() << count << " elements");
        const std::vector<KeyedRecord> contents = MakeRecords(count, 0);
        std::vector<KeyedRecord> expected = contents;
        QSortSingleThreaded(expected.begin(), expected.end(), KeyedLess());

        for (int sort = 0; sort < 4; ++sort)
        {
            std::vector<KeyedRecord> records(count, KeyedRecord{0, 0});
            LateFill fill{records.data(), contents};
            JobFence filled;
            ScheduleJobInternal(filled, &LateFill::Run, &fill);
            JobFence sorted;
            KeyedRecord* first = records.data();
            KeyedRecord* last = first + count;
            switch (sort)
            {
                case 0:
                    QSortMultiThreaded(first, last, KeyedLess(), filled, nullptr);
                    break;
                case 1:
                    QSortFastMultiThreaded(first, last, KeyedLess(), KeyedEquals(), filled, nullptr);
                    break;
                case 2:
                    qsort_internal::QSortBlittableMultiThreaded(sorted, first, last, KeyedLess(), filled, nullptr);
                    break;
                case 3:
                    ScheduleQSortSingleJob(sorted, first, last, KeyedLess(), filled, nullptr);
                    break;
            }
            CompleteFenceInternal(sorted);
            if (filled.handle != 0)
                CompleteFenceInternal(filled);
            EXPECT_EQ(Keys(records), Keys(expected)) << "sort " << sort;
        }
    }
}

TEST_P(QSortMultiThreadedTest, EveryJobOpensAndClosesTheMarker)
{
    SampleCounter counter;
    std::vector<KeyedRecord> records = MakeRecords(100000, 0);
    JobFence none;
    QSortMultiThreaded(records.data(), records.data() + records.size(), KeyedLess(), none, &counter.marker);
    // The caller's sample and at least the first job's.
    EXPECT_GE(counter.begins.load(), 2);
    EXPECT_EQ(counter.begins.load(), counter.ends.load());

    counter.begins = 0;
    counter.ends = 0;
    JobFence sorted;
    qsort_internal::QSortBlittableMultiThreaded(sorted, records.data(), records.data() + records.size(), KeyedLess(),
                                                JobFence(), &counter.marker);
    CompleteFenceInternal(sorted);
    EXPECT_GE(counter.begins.load(), 2);
    EXPECT_EQ(counter.begins.load(), counter.ends.load());
}

TEST(QSortMultiThreaded, SlotLimitGrowsWithTheInput)
{
    struct Case
    {
        size_t count;
        int slots;
    };
    const Case cases[] = {{0, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}, {2097151, 15}, {2097152, 16}, {100000000, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(qsort_internal::CalculateSortJobSlotLimit(c.count), c.slots) << c.count;
}

TEST(QSortMultiThreaded, SampleSortUsesABucketPerParticipantAndPerSixtyFourElements)
{
    struct Case
    {
        size_t count;
        int workers;
        int buckets;
    };
    const Case cases[] = {{256, 7, 4},     {257, 7, 5},       {1000000, 1, 2},
                          {1000000, 7, 8}, {1000000, 15, 16}, {1000000, 63, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(qsort_internal::CalculateSampleSortBucketCount(c.count, c.workers), c.buckets)
            << c.count << " elements, " << c.workers << " workers";
}
