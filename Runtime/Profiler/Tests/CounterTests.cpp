#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using profiling::Counter;
using profiling::Marker;

constexpr uint8_t kInt32 = kOxlenProfilerMarkerDataTypeInt32;
constexpr uint8_t kInt64 = kOxlenProfilerMarkerDataTypeInt64;
constexpr uint8_t kCount = kOxlenProfilerMarkerDataUnitCount;
constexpr uint8_t kBytes = kOxlenProfilerMarkerDataUnitBytes;

class CounterTest : public ProfilerTest
{
protected:
    // Listens to the counter's marker for the rest of the test.
    void Listen(Counter::Record* record)
    {
        manager->RegisterMarkerCallback(listener.Node(), record->marker);
        listened = record->marker;
    }
    void TearDown() override
    {
        if (listened != nullptr)
            manager->UnregisterMarkerCallback(listener.Node(), listened);
        ProfilerTest::TearDown();
    }

    std::vector<RecordingListener::Event> events;
    std::mutex mutex;
    RecordingListener listener{"counter", events, mutex};
    Marker* listened = nullptr;
};

TEST(CounterWithoutRegistry, CreationYieldsNullAndNullRecordsAreHarmless)
{
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    EXPECT_EQ(Counter::CreateCounterValue(16, "Test.NoRegistry", 0, kInt32, kCount, 4, 0), nullptr);
    EXPECT_EQ(Counter::GetCounterValue(nullptr), 0u);
    Counter::FlushCounter(nullptr);
    profiler_flush_counter(nullptr);
}

TEST_F(CounterTest, ValueCounterIsAMarkerWhoseHandleIsTheValue)
{
    Counter::Record* record = Counter::CreateCounterValue(23, "Test.Bytes", 0, kInt64, kBytes, 8, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<void*>(record), static_cast<void*>(&record->value));
    EXPECT_EQ(record->value, 0u);
    Marker* marker = record->marker;
    EXPECT_EQ(manager->GetMarker(23, "Test.Bytes"), marker);
    EXPECT_TRUE(marker->HasAnyFlag(Marker::kCounter));
    EXPECT_EQ(marker->link, record);
    ASSERT_NE(marker->metadata, nullptr);
    EXPECT_STREQ(marker->metadata->name, "");
    EXPECT_EQ(marker->metadata->type, kInt64);
    EXPECT_EQ(marker->metadata->unit, kBytes);

    *reinterpret_cast<int64_t*>(record) = -5;
    EXPECT_EQ(Counter::GetCounterValue(record), uint64_t(-5));
}

TEST_F(CounterTest, SameNameAndCategoryShareOneRecord)
{
    Counter::Record* first = Counter::CreateCounterValue(23, "Test.Shared", 0, kInt32, kCount, 4, 0);
    Counter::Record* second =
        Counter::CreateCounterValue(23, "Test.Shared", 0, kInt64, kBytes, 8, Counter::kResetToZeroOnFlush);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->valueSize, 4);
    EXPECT_EQ(first->counterFlags, 0);
    EXPECT_NE(Counter::CreateCounterValue(16, "Test.Shared", 0, kInt32, kCount, 4, 0), first);
}

TEST_F(CounterTest, SizedValueReadsTheLowHalfZeroExtended)
{
    struct Case
    {
        uint16_t flags;
        uint8_t size;
        uint64_t stored;
        uint64_t read;
    } cases[] = {
        {Counter::kSizedValue, 4, 0xDEADBEEFFFFFFFFFull, 4294967295ull},
        {Counter::kSizedValue, 4, 0x00000001FFFFFFFEull, 0xFFFFFFFEull},
        {Counter::kSizedValue, 8, 0xDEADBEEFFFFFFFFFull, 0xDEADBEEFFFFFFFFFull},
        {0, 4, 0xDEADBEEFFFFFFFFFull, 0xDEADBEEFFFFFFFFFull},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "Test.Sized." + std::to_string(n++);
        Counter::Record* record = Counter::CreateCounterValue(23, name.c_str(), 0, kInt32, kCount, c.size, c.flags);
        record->value = c.stored;
        EXPECT_EQ(Counter::GetCounterValue(record), c.read) << name;
    }
}

TEST_F(CounterTest, PropertyCounterReadsThroughItsGetter)
{
    struct Getter
    {
        static void Get(void* slot)
        {
            const int64_t value = 123456789012;
            memcpy(slot, &value, sizeof(value));
        }
    };
    Counter::Record* record =
        Counter::CreateCounterProperty(&Getter::Get, 23, "Test.Property", 0, kInt64, kBytes, 8, Counter::kProperty);
    EXPECT_EQ(Counter::GetCounterValue(record), 123456789012u);

    Listen(record);
    Counter::FlushCounter(record);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].numbers, (std::vector<uint64_t>{123456789012u}));
}

TEST_F(CounterTest, ResettingAPropertyCounterKeepsItsGetter)
{
    struct Getter
    {
        static void Get(void* slot) { *static_cast<int32_t*>(slot) = 7; }
    };
    Counter::Record* record = Counter::CreateCounterProperty(&Getter::Get, 23, "Test.PropertyReset", 0, kInt32, kCount,
                                                             4, Counter::kProperty | Counter::kResetToZeroOnFlush);
    Counter::FlushCounter(record);
    Counter::FlushCounter(record);
    EXPECT_EQ(Counter::GetCounterValue(record), 7u);
}

TEST_F(CounterTest, FlushHandsTheValueToListenersAsOneSingleEvent)
{
    Counter::Record* record =
        Counter::CreateCounterValue(23, "Test.Flushed", 0, kInt32, kCount, 4, Counter::kSizedValue);
    Listen(record);
    record->value = 0xFFFFFFFF0000002Aull;
    profiler_flush_counter(record);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].marker, record->marker);
    EXPECT_EQ(events[0].type, kOxlenProfilerMarkerEventTypeSingle);
    ASSERT_EQ(events[0].values.size(), 1u);
    EXPECT_EQ(events[0].values[0].type, kInt32);
    EXPECT_EQ(events[0].values[0].size, 4u);
    EXPECT_EQ(events[0].numbers[0], 42u);
    EXPECT_EQ(record->value, 0xFFFFFFFF0000002Aull) << "no reset was asked for";
}

TEST_F(CounterTest, ResetToZeroHappensWithoutListeners)
{
    Counter::Record* record =
        Counter::CreateCounterValue(23, "Test.PerFrame", 0, kInt64, kBytes, 8, Counter::kResetToZeroOnFlush);
    record->value = 99;
    Counter::FlushCounter(record);
    EXPECT_EQ(record->value, 0u);
}

TEST_F(CounterTest, FlushOnEndOfFrameCountersAreFlushedOncePerFrame)
{
    Counter::Record* perFrame = Counter::CreateCounterValue(23, "Test.EndOfFrame", 0, kInt32, kCount, 4,
                                                            Counter::kFlushOnEndOfFrame | Counter::kResetToZeroOnFlush);
    Counter::Record* other =
        Counter::CreateCounterValue(23, "Test.NotPerFrame", 0, kInt32, kCount, 4, Counter::kResetToZeroOnFlush);
    // Created twice: still one entry in the frame-flush list.
    Counter::CreateCounterValue(23, "Test.EndOfFrame", 0, kInt32, kCount, 4, Counter::kFlushOnEndOfFrame);
    Listen(perFrame);
    RecordingListener frameListener("frame", events, mutex);
    manager->RegisterMarkerCallback(frameListener.Node(), &profiling::g_FlushCountersWithFlushOnEndOfFrameMarker);

    perFrame->value = 3;
    other->value = 4;
    profiler_flush_counters();
    manager->UnregisterMarkerCallback(frameListener.Node(), &profiling::g_FlushCountersWithFlushOnEndOfFrameMarker);

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].listener, "frame");
    EXPECT_EQ(events[0].type, kOxlenProfilerMarkerEventTypeBegin);
    EXPECT_EQ(events[0].numbers, (std::vector<uint64_t>{1})) << "the number of per-frame counters";
    EXPECT_EQ(events[0].values[0].type, kInt32);
    EXPECT_EQ(events[1].listener, "counter");
    EXPECT_EQ(events[1].numbers, (std::vector<uint64_t>{3}));
    EXPECT_EQ(events[2].listener, "frame");
    EXPECT_EQ(events[2].type, kOxlenProfilerMarkerEventTypeEnd);
    EXPECT_EQ(perFrame->value, 0u);
    EXPECT_EQ(other->value, 4u) << "only per-frame counters are flushed";
}

TEST_F(CounterTest, ActivateRunsWhenListenersAttachedBeforeTheCounterExisted)
{
    struct Activation
    {
        static void Activate(void* userData) { ++*static_cast<int*>(userData); }
    };
    int activations = 0;
    Counter::CreateCounterValue(23, "Test.Quiet", 0, kInt32, kCount, 4, 0, &Activation::Activate, nullptr,
                                &activations);
    EXPECT_EQ(activations, 0);

    Marker* marker = manager->GetOrCreateCounter(23, "Test.Watched", Marker::kCounter, kInt32, kCount);
    manager->RegisterMarkerCallback(listener.Node(), marker);
    listened = marker;
    Counter::Record* record = Counter::CreateCounterValue(23, "Test.Watched", 0, kInt32, kCount, 4, 0,
                                                          &Activation::Activate, nullptr, &activations);
    EXPECT_EQ(record->marker, marker);
    EXPECT_EQ(activations, 1);
    Counter::CreateCounterValue(23, "Test.Watched", 0, kInt32, kCount, 4, 0, &Activation::Activate, nullptr,
                                &activations);
    EXPECT_EQ(activations, 1) << "only the creation activates";
}

TEST_F(CounterTest, CounterValueLargerThanEightBytesIsRefused)
{
    struct Activation
    {
        static void Activate(void*) {}
    };
    LogCapture log;
    log.Expect(LogType_Error, "Profiler counter 'Test.Huge' asks for a 16-byte value");
    Counter::Record* record = Counter::CreateCounterValue(23, "Test.Huge", 0, kInt64, kBytes, 16,
                                                          Counter::kResetToZeroOnFlush, &Activation::Activate);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->valueSize, 8);
    record->value = 5;
    Counter::FlushCounter(record);
    EXPECT_EQ(record->value, 0u);
    EXPECT_EQ(record->activate, &Activation::Activate) << "the reset stays inside the value";
}

// A counter named like a static marker gets that marker (registration keeps the first one), but
// must not take over its link field: that is the static-marker list.
TEST_F(CounterTest, CounterNamedLikeAStaticMarkerLeavesTheStaticListIntact)
{
    Marker* staticMarker = &profiling::g_SetSamplersEnabledMarker;
    void* const link = staticMarker->link;
    Counter::Record* record =
        Counter::CreateCounterValue(staticMarker->categoryId, staticMarker->name, 0, kInt32, kCount, 4, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->marker, staticMarker);
    EXPECT_EQ(staticMarker->link, link);
    EXPECT_EQ(Counter::CreateCounterValue(staticMarker->categoryId, staticMarker->name, 0, kInt32, kCount, 4, 0),
              record)
        << "found again without the link";
}
} // namespace
