#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Timer.h"
#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Profiler/ProfilerRecorderProxy.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

namespace
{
using profiling::Counter;
using profiling::Marker;
using profiling::ProfilerRecorder;
using profiling::ProfilerRecorderProxy;

// Spins for at least the given time: the recorders read the high-precision clock.
void BusyWait(std::chrono::microseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

class RecorderTest : public ProfilerTest
{
protected:
    void TearDown() override
    {
        for (ProfilerRecorder* recorder : created)
            manager->DisposeProfilerRecorder(recorder);
        ProfilerTest::TearDown();
    }
    ProfilerRecorder* Create(Marker* marker, uint32_t capacity, uint32_t mode)
    {
        ProfilerRecorder* recorder = manager->GetOrCreateProfilerRecorder(marker, capacity, mode);
        created.push_back(recorder);
        return recorder;
    }
    // A value counter whose flush hands its value to the recorders.
    Counter::Record* MakeCounter(const char* name, uint16_t counterFlags = 0)
    {
        Counter::Record* record =
            Counter::CreateCounterValue(profiling::kProfilerCategoryMemory, name, 0, kOxlenProfilerMarkerDataTypeInt64,
                                        kOxlenProfilerMarkerDataUnitBytes, sizeof(int64_t), counterFlags);
        return record;
    }
    static void Feed(Counter::Record* counter, int64_t value)
    {
        counter->value = uint64_t(value);
        Counter::FlushCounter(counter);
    }
    static std::vector<int64_t> Values(const ProfilerRecorder* recorder)
    {
        std::vector<int64_t> values;
        for (uint32_t i = 0; i < recorder->GetCapacity(); ++i)
            values.push_back(recorder->GetSample(i).value);
        return values;
    }

    std::vector<ProfilerRecorder*> created;
};

TEST_F(RecorderTest, StoredSamplesFollowTheCapacityAndWrapping)
{
    struct Case
    {
        uint32_t capacity;
        uint32_t mode;
        std::vector<int64_t> held;
        bool wrapped;
        int64_t last;
    };
    const Case cases[] = {
        {3, 0, {1, 2, 3}, false, 3},
        {3, ProfilerRecorder::kWrapAround, {4, 5, 3}, true, 5},
        {1, ProfilerRecorder::kWrapAround, {5}, true, 5},
        {7, ProfilerRecorder::kWrapAround, {1, 2, 3, 4, 5, 0, 0}, false, 5},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(index);
        Counter::Record* counter = MakeCounter(("Test.Fed" + std::to_string(index++)).c_str());
        ProfilerRecorder* recorder = Create(counter->marker, test.capacity, test.mode);
        recorder->Start();
        for (int64_t value = 1; value <= 5; ++value)
            Feed(counter, value);
        EXPECT_EQ(Values(recorder), test.held);
        EXPECT_EQ(recorder->IsWrapped(), test.wrapped);
        EXPECT_EQ(recorder->GetCount(), std::min<uint32_t>(test.capacity, 5));
        EXPECT_EQ(recorder->GetLast<int64_t>(), test.last);
        recorder->Stop();
    }
}

TEST_F(RecorderTest, ASummingRecorderStoresOneSamplePerFrame)
{
    Marker* marker = manager->CreateMarker(profiling::kProfilerCategoryOther, "Test.Summed", 0);
    ProfilerRecorder* recorder = Create(marker, 4, ProfilerRecorder::kSumAllSamplesInFrame);
    recorder->Start();
    const uint64_t start = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    for (int i = 0; i < 2; ++i)
    {
        profiler_begin(marker);
        BusyWait(std::chrono::microseconds(500));
        profiler_end(marker);
    }
    const uint64_t elapsed = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks() - start;
    manager->StartNewFrame();
    ASSERT_EQ(recorder->GetCount(), 1u);
    EXPECT_EQ(recorder->GetSample(0).count, 2);
    EXPECT_GE(recorder->GetSample(0).value, 1000000) << "both durations, in nanoseconds";
    EXPECT_LE(uint64_t(recorder->GetSample(0).value), elapsed);

    // A sample open across the frame start counts only up to it; its end, after the frame start,
    // is ignored. The bounds are the times taken around it, so a preempted test still holds.
    const uint64_t openedBefore = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    profiler_begin(marker);
    BusyWait(std::chrono::microseconds(500));
    manager->StartNewFrame();
    const uint64_t frameStartedBy = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    BusyWait(std::chrono::microseconds(2000));
    profiler_end(marker);
    manager->StartNewFrame();
    ASSERT_EQ(recorder->GetCount(), 3u);
    EXPECT_GE(recorder->GetSample(1).value, 500000);
    EXPECT_LE(uint64_t(recorder->GetSample(1).value), frameStartedBy - openedBefore);
    EXPECT_EQ(recorder->GetSample(2).value, 0);
    EXPECT_EQ(recorder->GetSample(2).count, 0);
}

TEST_F(RecorderTest, AThreadFilteredRecorderKeepsTheOutermostSample)
{
    Marker* marker = manager->CreateMarker(profiling::kProfilerCategoryOther, "Test.Nested", 0);
    ProfilerRecorder* recorder = Create(marker, 4, 0);
    recorder->FilterToCurrentThread();
    recorder->Start();
    profiler_begin(marker);
    profiler_begin(marker);
    BusyWait(std::chrono::microseconds(200));
    profiler_end(marker);
    BusyWait(std::chrono::microseconds(200));
    profiler_end(marker);
    ASSERT_EQ(recorder->GetCount(), 1u);
    EXPECT_GE(recorder->GetSample(0).value, 400000);

    RunWithDeadline(std::chrono::seconds(30),
                    [&]
                    {
                        profiler_begin(marker);
                        profiler_end(marker);
                    });
    EXPECT_EQ(recorder->GetCount(), 1u) << "other threads are filtered out";

    recorder->Reset();
    profiler_end(marker);
    EXPECT_EQ(recorder->GetCount(), 0u) << "an end after Reset without a begin is ignored";
    EXPECT_EQ(recorder->GetLast<int64_t>(), 0);
}

TEST_F(RecorderTest, ShareableRecordersAreReferenceCounted)
{
    Marker* marker = manager->CreateMarker(profiling::kProfilerCategoryOther, "Test.Shared", 0);
    const uint32_t mode = ProfilerRecorder::kShareable | ProfilerRecorder::kSumAllSamplesInFrame;
    ProfilerRecorder* first = manager->GetOrCreateProfilerRecorder(marker, 8, mode);
    first->Start();
    ProfilerRecorder* second =
        manager->GetOrCreateProfilerRecorder(marker, 8, mode | ProfilerRecorder::kRecordTimestamps);
    EXPECT_EQ(second, first) << "the timestamp bit is not compared";
    EXPECT_EQ(first->GetRefCount(), 2u);
    ProfilerRecorder* other = Create(marker, 9, mode);
    EXPECT_NE(other, first);
    manager->DisposeProfilerRecorder(first);
    EXPECT_TRUE(first->IsRunning()) << "one user left";
    manager->DisposeProfilerRecorder(second);
    EXPECT_FALSE(first->IsRunning());
    EXPECT_EQ(marker->GetCallbackRelaxed(), nullptr);
    manager->StartNewFrame(); // frees it
}

struct Activations
{
    int activated = 0;
    int deactivated = 0;
    static void Activate(void* self) { ++static_cast<Activations*>(self)->activated; }
    static void Deactivate(void* self) { ++static_cast<Activations*>(self)->deactivated; }
};

TEST_F(RecorderTest, TheFirstAndLastListenerSwitchACounter)
{
    Activations activations;
    Counter::Record* counter = Counter::CreateCounterValue(
        profiling::kProfilerCategoryMemory, "Test.Switched", 0, kOxlenProfilerMarkerDataTypeInt32,
        kOxlenProfilerMarkerDataUnitCount, 4, 0, &Activations::Activate, &Activations::Deactivate, &activations);
    ProfilerRecorder* a = Create(counter->marker, 2, 0);
    ProfilerRecorder* b = Create(counter->marker, 3, 0);
    a->Start();
    b->Start();
    EXPECT_EQ(activations.activated, 1);
    a->Stop();
    EXPECT_EQ(activations.deactivated, 0);
    b->Stop();
    EXPECT_EQ(activations.deactivated, 1);
    EXPECT_EQ(a->GetValueType(), kOxlenProfilerMarkerDataTypeInt32);
    EXPECT_EQ(a->GetValueUnit(), kOxlenProfilerMarkerDataUnitCount);
}

TEST_F(RecorderTest, ACounterReadsItsLiveValue)
{
    Counter::Record* counter = MakeCounter("Test.Live", Counter::kResetToZeroOnFlush);
    ProfilerRecorder* recorder = Create(counter->marker, 4, 0);
    recorder->Start();
    counter->value = 77;
    EXPECT_EQ(recorder->GetCurrent<int64_t>(), 77);
    EXPECT_EQ(recorder->GetCurrent<double>(), 77.0);
    Counter::FlushCounter(counter);
    EXPECT_EQ(recorder->GetCurrent<int64_t>(), 0) << "reset by the flush";
    EXPECT_EQ(recorder->GetLast<int64_t>(), 77) << "the flushed value stays in the sample";
}

TEST_F(RecorderTest, AStopwatchMeasuresBetweenStartAndStop)
{
    ProfilerRecorder* stopwatch = Create(nullptr, 0, 0);
    EXPECT_EQ(stopwatch->GetCurrent<int64_t>(), 0);
    stopwatch->Start();
    BusyWait(std::chrono::microseconds(300));
    EXPECT_GE(stopwatch->GetCurrent<int64_t>(), 300000);
    stopwatch->Stop();
    const int64_t elapsed = stopwatch->GetCurrent<int64_t>();
    EXPECT_GE(elapsed, 300000);
    BusyWait(std::chrono::microseconds(300));
    EXPECT_EQ(stopwatch->GetLast<int64_t>(), elapsed) << "stopped: the value stays";
    EXPECT_EQ(stopwatch->GetValueType(), kOxlenProfilerMarkerDataTypeInt64);
    EXPECT_EQ(stopwatch->GetValueUnit(), kOxlenProfilerMarkerDataUnitTimeNanoseconds);
}

TEST_F(RecorderTest, ConversionFollowsTheValueType)
{
    const int64_t minusOne32 = int64_t(uint64_t(0xFFFFFFFFu));
    EXPECT_EQ(ProfilerRecorder::ToNumber<int64_t>(minusOne32, kOxlenProfilerMarkerDataTypeInt32), -1);
    EXPECT_EQ(ProfilerRecorder::ToNumber<int64_t>(minusOne32, kOxlenProfilerMarkerDataTypeUInt32), 4294967295);
    EXPECT_EQ(ProfilerRecorder::ToNumber<double>(-5, kOxlenProfilerMarkerDataTypeInt64), -5.0);
    float half = 2.75f;
    uint32_t halfBits = 0;
    memcpy(&halfBits, &half, sizeof(half));
    EXPECT_EQ(ProfilerRecorder::ToNumber<int64_t>(halfBits, kOxlenProfilerMarkerDataTypeFloat), 2);
    EXPECT_EQ(ProfilerRecorder::ToNumber<double>(halfBits, kOxlenProfilerMarkerDataTypeFloat), 2.75);
    EXPECT_EQ(ProfilerRecorder::ToNumber<int64_t>(123, kOxlenProfilerMarkerDataTypeString), 0);
}

TEST_F(RecorderTest, ADomainUnloadReleasesAllButKeptAliveRecorders)
{
    Marker* marker = manager->CreateMarker(profiling::kProfilerCategoryOther, "Test.Unload", 0);
    ProfilerRecorder* kept = Create(marker, 2,
                                    ProfilerRecorder::kKeepAliveDuringDomainUnload | ProfilerRecorder::kShareable |
                                        ProfilerRecorder::kSumAllSamplesInFrame);
    ProfilerRecorder* released =
        manager->GetOrCreateProfilerRecorder(marker, 2, ProfilerRecorder::kSumAllSamplesInFrame);
    kept->Start();
    released->Start();
    manager->OnDomainUnload();
    EXPECT_FALSE(released->IsRunning());
    EXPECT_TRUE(kept->IsRunning());
    manager->StartNewFrame(); // frees the released one
}

TEST_F(RecorderTest, ScriptRecordersOfTimeMarkersNeedAFilterOrSumming)
{
    Marker* timed = manager->CreateMarker(profiling::kProfilerCategoryScripts, "Test.Timed", 0);
    const char* message = nullptr;
    EXPECT_EQ(ProfilerRecorderProxy::Create(uint64_t(uintptr_t(timed)), 4, 0, &message), nullptr);
    EXPECT_STREQ(message, "ProfilerRecorder can collect samples from ProfilerMarkers only with SumAllSamplesInFrame or "
                          "CollectOnlyOnCurrentThread flags");
    EXPECT_EQ(ProfilerRecorderProxy::Create(ProfilerRecorderProxy::kInvalidHandle, 4, 0, &message), nullptr);

    const struct
    {
        Marker* marker;
        uint32_t options;
    } accepted[] = {
        {timed, ProfilerRecorderProxy::kSumAllSamplesInFrame},
        {timed, ProfilerRecorderProxy::kCollectOnlyOnCurrentThread},
        {MakeCounter("Test.ScriptCounter")->marker, 0},
        {manager->GetOrCreateMarker(profiling::kProfilerCategoryScripts, "Test.NotYetDefined", Marker::kPrecreated), 0},
    };
    for (const auto& request : accepted)
    {
        message = nullptr;
        ProfilerRecorder* recorder =
            ProfilerRecorderProxy::Create(uint64_t(uintptr_t(request.marker)), 4,
                                          request.options | ProfilerRecorderProxy::kStartImmediately, &message);
        ASSERT_NE(recorder, nullptr);
        created.push_back(recorder);
        EXPECT_EQ(message, nullptr);
        EXPECT_TRUE(recorder->IsRunning());
        EXPECT_EQ(recorder->GetThreadFilter() != 0,
                  (request.options & ProfilerRecorderProxy::kCollectOnlyOnCurrentThread) != 0);
    }
    EXPECT_EQ(ProfilerRecorderProxy::ModeFromOptions(ProfilerRecorderProxy::kKeepAliveDuringDomainUnload | 0x11),
              uint32_t(ProfilerRecorder::kKeepAliveDuringDomainUnload | ProfilerRecorder::kShareable |
                       ProfilerRecorder::kSumAllSamplesInFrame));
}
} // namespace
