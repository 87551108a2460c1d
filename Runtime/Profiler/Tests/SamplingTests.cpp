#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

namespace
{
using profiling::Marker;
typedef RecordingListener::Event Event;

constexpr uint16_t kBegin = kOxlenProfilerMarkerEventTypeBegin;
constexpr uint16_t kEnd = kOxlenProfilerMarkerEventTypeEnd;
constexpr uint16_t kSingle = kOxlenProfilerMarkerEventTypeSingle;

class SamplingTest : public ProfilerTest
{
protected:
    void SetUp() override
    {
        ProfilerTest::SetUp();
        marker = manager->GetOrCreateMarker(16, "Test.Sampled", 0);
    }
    void TearDown() override
    {
        for (RecordingListener* listener : attached)
            manager->UnregisterMarkerCallback(listener->Node(), marker);
        ProfilerTest::TearDown();
    }
    void Attach(RecordingListener& listener)
    {
        manager->RegisterMarkerCallback(listener.Node(), marker);
        attached.push_back(&listener);
    }
    std::vector<std::pair<std::string, uint16_t>> Sequence() const
    {
        std::vector<std::pair<std::string, uint16_t>> out;
        for (const Event& event : events)
            out.emplace_back(event.listener, event.type);
        return out;
    }

    Marker* marker = nullptr;
    std::vector<Event> events;
    std::mutex mutex;
    RecordingListener first{"first", events, mutex};
    RecordingListener second{"second", events, mutex};
    std::vector<RecordingListener*> attached;
};

TEST_F(SamplingTest, NobodyListeningCallsNothing)
{
    profiler_begin(marker);
    profiler_end(marker);
    profiler_sample(marker);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(profiler_is_enabled());
}

TEST_F(SamplingTest, ListenersSeeEachEventKindWithoutValues)
{
    Attach(first);
    profiler_begin(marker);
    profiler_end(marker);
    profiler_sample(marker);
    profiler_begin_instance_id(marker, 1234);
    profiler_end(marker);
    profiler_begin_object(marker, nullptr);
    profiler_end(marker);
    {
        ProfilerMarkerScope scope(*marker);
    }
    const std::vector<std::pair<std::string, uint16_t>> expected = {
        {"first", kBegin}, {"first", kEnd}, {"first", kSingle}, {"first", kBegin}, {"first", kEnd},
        {"first", kBegin}, {"first", kEnd}, {"first", kBegin},  {"first", kEnd}};
    EXPECT_EQ(Sequence(), expected);
    for (const Event& event : events)
    {
        EXPECT_EQ(event.marker, marker);
        EXPECT_TRUE(event.values.empty()) << "the instance id is not passed to listeners";
    }
}

TEST_F(SamplingTest, EmitPassesTheEventTypeAndValues)
{
    Attach(first);
    const uint64_t size = 4096;
    const char* label = "DefaultAllocator";
    const ProfilerMarkerData values[2] = {{kOxlenProfilerMarkerDataTypeString, {}, 17, label},
                                          {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(size), &size}};
    profiler_emit(marker, kBegin, 2, values);
    profiler_end(marker);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kBegin);
    ASSERT_EQ(events[0].values.size(), 2u);
    EXPECT_EQ(events[0].values[0].ptr, label);
    EXPECT_EQ(events[0].values[1].type, kOxlenProfilerMarkerDataTypeUInt64);
    EXPECT_EQ(events[0].numbers[1], 4096u);
    EXPECT_EQ(events[1].type, kEnd);
}

TEST_F(SamplingTest, EndOfANullMarkerCallsNoListener)
{
    Attach(first);
    profiler_end(nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(SamplingTest, UnlinkedListenerIsNotCalledAgain)
{
    Attach(first);
    Attach(second);
    profiler_sample(marker);
    manager->UnregisterMarkerCallback(second.Node(), marker);
    attached.pop_back();
    profiler_sample(marker);
    EXPECT_EQ(Sequence(), (std::vector<std::pair<std::string, uint16_t>>{
                              {"second", kSingle}, {"first", kSingle}, {"first", kSingle}}));
}

// Many threads sample the marker at once; every listener sees every event of every thread, in
// list order (the latest registered first), with each thread's events in its own order.
TEST_F(SamplingTest, SamplesOnSeveralThreadsReachEveryListenerInOrder)
{
    Attach(first);
    Attach(second);
    constexpr int kThreads = 4;
    constexpr int kSamples = 500;
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                            threads.emplace_back(
                                [&]
                                {
                                    for (int i = 0; i < kSamples; ++i)
                                    {
                                        profiler_begin(marker);
                                        profiler_end(marker);
                                    }
                                });
                        for (std::thread& thread : threads)
                            thread.join();
                    });

    std::map<std::thread::id, std::vector<std::pair<std::string, uint16_t>>> byThread;
    for (const Event& event : events)
        byThread[event.thread].emplace_back(event.listener, event.type);
    ASSERT_EQ(byThread.size(), size_t(kThreads));
    const std::vector<std::pair<std::string, uint16_t>> pair = {
        {"second", kBegin}, {"first", kBegin}, {"second", kEnd}, {"first", kEnd}};
    for (const auto& [thread, sequence] : byThread)
    {
        ASSERT_EQ(sequence.size(), size_t(kSamples) * pair.size());
        for (size_t i = 0; i < sequence.size(); ++i)
            ASSERT_EQ(sequence[i], pair[i % pair.size()]) << "event " << i;
    }
}

// Listeners may come and go while other threads sample: every call reaches a live node.
TEST_F(SamplingTest, ListenersAttachAndDetachWhileOtherThreadsSample)
{
    struct Counting
    {
        static void OnEvent(const Marker*, uint16_t type, uint16_t, const ProfilerMarkerData*, void* userData)
        {
            Counting* self = static_cast<Counting*>(userData);
            self->calls.fetch_add(1);
            if (type != kSingle)
                self->wrongType.store(true);
        }
        std::atomic<int64_t> calls{0};
        std::atomic<bool> wrongType{false};
    };
    Counting a, b;
    Marker::Callback nodeA{&Counting::OnEvent, &a, nullptr};
    Marker::Callback nodeB{&Counting::OnEvent, &b, nullptr};
    std::atomic<bool> stop{false};
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> samplers;
                        for (int t = 0; t < 3; ++t)
                            samplers.emplace_back(
                                [&]
                                {
                                    while (!stop.load())
                                        profiler_sample(marker);
                                });
                        for (int i = 0; i < 2000; ++i)
                        {
                            manager->RegisterMarkerCallback(&nodeA, marker);
                            manager->RegisterMarkerCallback(&nodeB, marker);
                            manager->UnregisterMarkerCallback(&nodeA, marker);
                            manager->UnregisterMarkerCallback(&nodeB, marker);
                        }
                        stop.store(true);
                        for (std::thread& thread : samplers)
                            thread.join();
                    });
    EXPECT_EQ(marker->GetCallbackRelaxed(), nullptr);
    EXPECT_FALSE(a.wrongType.load() || b.wrongType.load());
    const int64_t before = a.calls.load() + b.calls.load();
    profiler_sample(marker);
    EXPECT_EQ(a.calls.load() + b.calls.load(), before);
}

TEST_F(SamplingTest, GpuListenersGetTheTimestampAsOneValue)
{
    Marker::Callback* node = first.Node();
    marker->gpuCallbacks.store(node);
    profiler_gpu_begin(marker, 1000);
    profiler_gpu_end(marker, 2500);
    marker->gpuCallbacks.store(nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kBegin);
    EXPECT_EQ(events[0].values.size(), 1u);
    EXPECT_EQ(events[0].values[0].type, kOxlenProfilerMarkerDataTypeUInt64);
    EXPECT_EQ(events[0].numbers, (std::vector<uint64_t>{1000}));
    EXPECT_EQ(events[1].type, kEnd);
    EXPECT_EQ(events[1].numbers, (std::vector<uint64_t>{2500}));
}

TEST_F(SamplingTest, SetObjectNameEmitsTheIdAndTheName)
{
    RecordingListener listener("setname", events, mutex);
    manager->RegisterMarkerCallback(listener.Node(), &profiling::g_ObjectSetNameMarker);
    profiler_set_object_name(-42, "Player");
    manager->UnregisterMarkerCallback(listener.Node(), &profiling::g_ObjectSetNameMarker);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kSingle);
    ASSERT_EQ(events[0].values.size(), 2u);
    EXPECT_EQ(events[0].values[0].type, kOxlenProfilerMarkerDataTypeInstanceId);
    EXPECT_EQ(events[0].values[0].size, 4u);
    EXPECT_EQ(int32_t(events[0].numbers[0]), -42);
    EXPECT_EQ(events[0].values[1].type, kOxlenProfilerMarkerDataTypeString);
    EXPECT_EQ(events[0].values[1].size, 0u);
    EXPECT_STREQ(static_cast<const char*>(events[0].values[1].ptr), "Player");
}

TEST_F(SamplingTest, FlushCountersIsSampled)
{
    RecordingListener listener("flush", events, mutex);
    manager->RegisterMarkerCallback(listener.Node(), &profiling::g_FlushCountersMarker);
    profiler_flush_counters();
    manager->UnregisterMarkerCallback(listener.Node(), &profiling::g_FlushCountersMarker);
    EXPECT_EQ(Sequence(), (std::vector<std::pair<std::string, uint16_t>>{{"flush", kBegin}, {"flush", kEnd}}));
}

struct FlowListener
{
    struct Call
    {
        uint8_t type;
        uint32_t id;
        const FlowListener* listener;
    };
    static void OnFlow(uint8_t type, uint32_t id, void* userData)
    {
        FlowListener* self = static_cast<FlowListener*>(userData);
        self->calls->push_back({type, id, self});
    }
    explicit FlowListener(std::vector<Call>* log) : calls(log)
    {
        node.function = &FlowListener::OnFlow;
        node.userData = this;
        node.next.store(nullptr);
    }
    std::vector<Call>* calls;
    profiling::ProfilerManager::FlowEventCallback node;
};

TEST_F(ProfilerTest, FlowIdsExistOnlyWhileSomeoneListens)
{
    EXPECT_EQ(profiler_flow_create(), 0u);
    std::vector<FlowListener::Call> calls;
    FlowListener listener(&calls);
    manager->RegisterFlowCallback(&listener.node);
    const uint32_t id = profiler_flow_create();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(profiler_flow_create(), id + 1);
    manager->UnregisterFlowCallback(&listener.node);
    manager->UnregisterFlowCallback(&listener.node); // absent: ignored
    EXPECT_EQ(profiler_flow_create(), 0u);
}

TEST_F(ProfilerTest, FlowEventsReachEveryListenerFromTheHead)
{
    std::vector<FlowListener::Call> calls;
    FlowListener a(&calls), b(&calls);
    manager->RegisterFlowCallback(&a.node);
    manager->RegisterFlowCallback(&b.node);
    const uint32_t id = profiler_flow_create();
    profiler_flow_event(id, 3);
    profiler_flow_event(0, 1); // id 0: nothing
    manager->UnregisterFlowCallback(&b.node);
    profiler_flow_event(id, 2);
    manager->UnregisterFlowCallback(&a.node);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].listener, &b);
    EXPECT_EQ(calls[1].listener, &a);
    EXPECT_EQ(calls[2].listener, &a);
    EXPECT_EQ(calls[0].type, 3);
    EXPECT_EQ(calls[0].id, id);
    EXPECT_EQ(calls[2].type, 2);
}

TEST_F(ProfilerTest, FlowIdsAreUniqueAcrossThreads)
{
    std::vector<FlowListener::Call> calls;
    FlowListener listener(&calls);
    manager->RegisterFlowCallback(&listener.node);
    constexpr int kThreads = 4;
    constexpr int kIds = 1000;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kIds; ++i)
                    ids[t].push_back(profiler_flow_create());
            });
    for (std::thread& thread : threads)
        thread.join();
    manager->UnregisterFlowCallback(&listener.node);
    std::set<uint32_t> all;
    for (const std::vector<uint32_t>& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kIds));
    EXPECT_EQ(all.count(0), 0u);
}

TEST(SamplingWithoutRegistry, RegistryFunctionsAnswerWithoutARegistry)
{
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    EXPECT_EQ(profiler_create_marker("Test.Early", 16, 0), &profiling::g_UninitializedMarker);
    EXPECT_EQ(profiler_get_or_create_category("Test.Early", 1, 0), nullptr);
    EXPECT_TRUE(profiler_is_category_enabled(profiling::kProfilerCategoryRender));
    EXPECT_FALSE(profiler_is_category_enabled(profiling::kProfilerCategoryScripts));
    EXPECT_TRUE(profiler_is_category_enabled(37)) << "an id without a category counts as enabled";
    profiler_flush_counters();
}

TEST_F(ProfilerTest, RegistryFunctionsGoThroughTheRegistry)
{
    profiling::Marker* marker = profiler_create_marker("Test.Created", 2, 0);
    EXPECT_NE(marker, &profiling::g_UninitializedMarker);
    EXPECT_EQ(profiler_create_marker("Test.Created", 2, 0), marker);
    EXPECT_EQ(manager->GetMarker(2, "Test.Created"), marker);

    profiling::Category* category = profiler_get_or_create_category("Test.Category", 1, 0);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->id, 37);
    EXPECT_FALSE(profiler_is_category_enabled(37));
    category->flags |= profiling::Category::kEnabled;
    EXPECT_TRUE(profiler_is_category_enabled(37));
    EXPECT_TRUE(profiler_is_category_enabled(38));
    EXPECT_TRUE(profiler_is_category_enabled(profiling::kProfilerCategoryRender));
    EXPECT_FALSE(profiler_is_category_enabled(profiling::kProfilerCategoryGPU));
}
} // namespace
