#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "Modules/Profiler/Public/ProfilingSessionMetaData.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Modules/Profiler/Tests/ProfilerRuntimeTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
using profiling::Profiler;
using namespace profiling::proto;

constexpr std::chrono::seconds kDeadline(60);

// Each test body runs on a thread of its own under a deadline; that thread creates the profiler
// and so is its main thread.
class ProfilerRuntimeTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void TearDown() override { BootConfig::GetGlobalConfig().RemoveAll(); }

    void WithProfiler(const std::function<void(Profiler&, profiling::ProfilerManager&)>& body,
                      size_t maxUsedMemory = profiling::kDefaultMaxUsedMemory)
    {
        const size_t allocations = MemoryManager::InitializeMemoryLazily()->GetAllocCount(kMemProfiler);
        RunWithDeadline(kDeadline,
                        [&]
                        {
                            profiling::ProfilerManager::Initialize();
                            Profiler::Initialize(false, maxUsedMemory);
                            Profiler* profiler = Profiler::s_ProfilerInstance.load();
                            ASSERT_NE(profiler, nullptr);
                            body(*profiler, *profiling::GetProfilerManagerPtr());
                            Profiler::Shutdown();
                            profiling::ProfilerManager::Shutdown();
                        });
        EXPECT_EQ(Profiler::s_ProfilerInstance.load(), nullptr);
        EXPECT_EQ(Profiler::s_ActiveProfilerInstance.load(), nullptr);
        EXPECT_EQ(GetMemoryManagerPtr()->GetAllocCount(kMemProfiler), allocations) << "the profiler kept memory";
    }

    // The dispatcher thread registers itself once it runs; tests that count threads wait for it.
    static void WaitForDispatcherRegistration(Profiler& profiler)
    {
        for (;;)
        {
            dynamic_array<ThreadInfo> threads(kMemTempAlloc);
            profiler.GetThreadInfos(threads);
            for (const ThreadInfo& thread : threads)
            {
                if (thread.threadName == core::string("Dispatcher") && thread.flags == 0)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Starts a capture file in the temporary folder; returns its path.
    std::string StartCapture(Profiler& profiler, const std::string& name = "capture")
    {
        EXPECT_TRUE(profiler.SetUserFileStream(core::string(temp.Path(name).c_str())));
        profiler.SetUserFileStreamEnabled(true);
        profiler_set_enabled(true);
        EXPECT_TRUE(profiler.IsEnabled());
        return temp.Path(name + ".raw");
    }

    TemporaryDirectory temp;
};

std::vector<capture::Message> SamplesOf(const capture::Capture& capture, uint64_t thread, uint32_t markerId)
{
    std::vector<capture::Message> out;
    auto found = capture.messages.find(thread);
    if (found == capture.messages.end())
        return out;
    for (const capture::Message& message : found->second)
    {
        if ((message.type == kMessageBeginSample || message.type == kMessageEndSample) && message.markerId == markerId)
            out.push_back(message);
    }
    return out;
}

TEST_F(ProfilerRuntimeTest, ACaptureFileReadsBackAsWhatWasSampled)
{
    std::string path;
    uint64_t mainThread = 0;
    uint64_t workerThread = 0;
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            path = StartCapture(profiler);
            mainThread = CurrentThread::GetID();
            profiling::Marker* work = manager.CreateMarker(profiling::kProfilerCategoryOther, "Test.Work", 0);
            profiling::Marker* job = manager.CreateMarker(profiling::kProfilerCategoryOther, "Test.Job", 0);
            for (int frame = 0; frame < 3; ++frame)
            {
                for (int i = 0; i < 5; ++i)
                {
                    profiler_begin(work);
                    profiler_end(work);
                }
                profiler_start_new_frame();
            }
            std::thread worker(
                [&]
                {
                    workerThread = profiler_initialize_thread("Test", "Worker 1", nullptr, nullptr);
                    for (int i = 0; i < 7; ++i)
                    {
                        profiler_begin_instance_id(job, 1000 + i);
                        profiler_end(job);
                    }
                    const int32_t number = -42;
                    const ProfilerMarkerData values[2] = {
                        {kOxlenProfilerMarkerDataTypeInt32, {}, sizeof(number), &number},
                        {kOxlenProfilerMarkerDataTypeString, {}, 0, "text value"}};
                    profiler_emit(job, kOxlenProfilerMarkerEventTypeSingle, 2, values);
                    profiler_cleanup_thread();
                });
            worker.join();
            profiler_set_enabled(false);
        });

    const capture::Capture capture = capture::Read(ReadRawFile(path));
    ASSERT_TRUE(capture.ok()) << capture.error;

    EXPECT_EQ(uint16_t(capture.header.one), 1);
    EXPECT_EQ(uint16_t(capture.header.platform), 8);
    EXPECT_EQ(uint64_t(capture.header.timeNumerator), 1u);
    EXPECT_EQ(uint64_t(capture.header.timeDenominator), 1u);
    EXPECT_EQ(uint64_t(capture.header.mainThreadId), mainThread);
    for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
        EXPECT_EQ(uint32_t(capture.header.engineVersion[field]),
                  OxlenVersion::kCurrentVersion.GetField(OxlenVersion::Field(field)));

    // The first block after the header is the stream's own global data.
    ASSERT_FALSE(capture.blocks.empty());
    EXPECT_EQ(capture.blocks[0].threadId, BlockHeader::kGlobalThreadId);
    EXPECT_EQ(capture.blocks[0].offset, sizeof(Header));

    const uint32_t workId = capture.MarkerId("Test.Work");
    const uint32_t jobId = capture.MarkerId("Test.Job");
    ASSERT_NE(workId, 0xFFFFFFFFu) << "markers are announced";
    ASSERT_NE(jobId, 0xFFFFFFFFu);
    EXPECT_EQ(capture.categories.at(profiling::kProfilerCategoryOther), "Other");

    // Main thread: 15 begin/end pairs in order, three frames.
    const std::vector<capture::Message> work = SamplesOf(capture, mainThread, workId);
    ASSERT_EQ(work.size(), 30u);
    for (size_t i = 0; i < work.size(); ++i)
    {
        EXPECT_EQ(work[i].type, i % 2 == 0 ? kMessageBeginSample : kMessageEndSample);
        if (i > 0)
        {
            EXPECT_GE(work[i].time, work[i - 1].time);
        }
    }
    const std::vector<capture::Message> frames = capture.Of(mainThread, kMessageFrame);
    ASSERT_EQ(frames.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i].frameIndex, i + 1);

    // The worker announced itself, sampled with instance ids and values, and left.
    ASSERT_NE(workerThread, 0u);
    const std::vector<capture::Message> infos = capture.Of(workerThread, kMessageThreadInfo);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().group, "Test");
    EXPECT_EQ(infos.back().name, "Worker 1");
    EXPECT_EQ(infos.back().flags, 1u) << "flushed by the main thread";
    const std::vector<capture::Message> jobs = capture.Of(workerThread, kMessageBeginSampleWithInstanceId);
    ASSERT_EQ(jobs.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(jobs[i].markerId, jobId);
        EXPECT_EQ(jobs[i].instanceId, 1000 + i);
    }
    const std::vector<capture::Message> emitted = capture.Of(workerThread, kMessageSampleWithMetadata);
    ASSERT_EQ(emitted.size(), 1u);
    ASSERT_EQ(emitted[0].values.size(), 2u);
    EXPECT_EQ(int32_t(emitted[0].values[0].Number()), -42);
    EXPECT_EQ(emitted[0].values[1].bytes, "text value");
    EXPECT_EQ(capture.Of(workerThread, kMessageCleanupThread).size(), 1u);

    // Recording on, then off, as the stream's own messages.
    const std::vector<capture::Message> states = capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.back().enabled, 0u);
    EXPECT_EQ(states.back().frameIndex, 3u);

    // The dispatcher thread is announced as a self-flushing thread of the group "Profiler".
    bool dispatcherSeen = false;
    for (const capture::Message& info : capture.All(kMessageThreadInfo))
        dispatcherSeen = dispatcherSeen || (info.group == "Profiler" && info.name == "Dispatcher" && info.flags == 0);
    EXPECT_TRUE(dispatcherSeen);
}

TEST_F(ProfilerRuntimeTest, EnablingWritesTheElevenSessionEntriesInTagOrder)
{
    std::string path;
    uint64_t mainThread = 0;
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            path = StartCapture(profiler);
            mainThread = CurrentThread::GetID();
            profiler_set_enabled(false);
        });
    const capture::Capture capture = capture::Read(ReadRawFile(path));
    ASSERT_TRUE(capture.ok()) << capture.error;
    const uint32_t sessionId = capture.MarkerId("Profiler.SessionMetadata");
    std::vector<capture::Message> entries;
    for (const capture::Message& message : capture.Of(mainThread, kMessageBeginSampleWithMetadata))
    {
        if (message.markerId == sessionId)
            entries.push_back(message);
    }
    ASSERT_EQ(entries.size(), 11u);
    const OxlenGUID expectedGuid = StringToGUID("2f22172f31657bf41b835b6372a6221d");
    for (int32_t tag = 0; tag < 11; ++tag)
    {
        ASSERT_EQ(entries[tag].values.size(), 3u);
        EXPECT_EQ(entries[tag].values[0].bytes, std::string(reinterpret_cast<const char*>(&expectedGuid), 16));
        EXPECT_EQ(int32_t(entries[tag].values[1].Number()), tag);
    }
    EXPECT_EQ(entries[profiling::kSessionRuntimePlatform].values[2].Number(), 8u);
    EXPECT_EQ(entries[profiling::kSessionGraphicsDeviceType].values[2].Number(), 4u);
    EXPECT_EQ(entries[profiling::kSessionConstantOne].values[2].Number(), 1u);
    EXPECT_EQ(entries[profiling::kSessionEngineVersion].values[2].bytes,
              OxlenVersion::kCurrentVersion.ToString().c_str());
    EXPECT_EQ(entries[profiling::kSessionPhysicalMemory].values[2].bytes.size(), 8u);
    EXPECT_EQ(entries[profiling::kSessionProductName].values[2].bytes, "");
}

TEST_F(ProfilerRuntimeTest, CaptureFrameCountStopsRecordingAfterThatFrame)
{
    BootConfig::GetGlobalConfig().Set("profiler-capture-frame-count", "3");
    std::string path;
    uint64_t mainThread = 0;
    std::vector<bool> enabledAfterFrame;
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            path = StartCapture(profiler);
            mainThread = CurrentThread::GetID();
            for (int frame = 0; frame < 5; ++frame)
            {
                profiler_start_new_frame();
                enabledAfterFrame.push_back(profiler.IsEnabled());
            }
        });
    EXPECT_EQ(enabledAfterFrame, (std::vector<bool>{true, true, true, false, false})) << "the fourth frame start stops";
    const capture::Capture capture = capture::Read(ReadRawFile(path));
    ASSERT_TRUE(capture.ok()) << capture.error;
    const std::vector<capture::Message> frames = capture.Of(mainThread, kMessageFrame);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().frameIndex, 3u);
    const std::vector<capture::Message> states = capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().enabled, 0u);
    EXPECT_EQ(states.back().frameIndex, 3u);
}

TEST_F(ProfilerRuntimeTest, ACaptureFrameCountOfZeroNeverStops)
{
    BootConfig::GetGlobalConfig().Set("profiler-capture-frame-count", "0");
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            StartCapture(profiler);
            for (int frame = 0; frame < 5; ++frame)
                profiler_start_new_frame();
            EXPECT_TRUE(profiler.IsEnabled());
            EXPECT_EQ(profiler.GetFrameIndex(), 5u);
        });
}

TEST_F(ProfilerRuntimeTest, TheMemoryLimitStopsRecordingUntilTheNextFrame)
{
    LogCapture log;
    log.Expect(LogType_Warning, "Stopping profiler. Profiler is not able to flush data to a file or socket and "
                                "exceeded maximum allowed memory for buffering.\nPlease use Profiler.maxUsedMemory "
                                "API or -profiler-maxusedmemory command line parameter");
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            // An output that takes nothing: every buffer stays pending and counts against the limit.
            MemoryDispatchStream refusing(&profiler, &manager, profiler.GetDispatcher());
            refusing.refuse = true;
            profiler.AddDispatchStream(&refusing);
            profiler_set_enabled(true);
            profiling::Marker* marker = manager.CreateMarker(profiling::kProfilerCategoryOther, "Test.Fill", 0);
            int samples = 0;
            while (profiler.IsEnabled() && samples < 10000000)
            {
                profiler_begin(marker);
                profiler_end(marker);
                if (++samples % 1000 == 0)
                    profiler_flush_separate_thread();
            }
            EXPECT_FALSE(profiler.IsEnabled()) << "stopped at once";
            // The output catches up; the next frame drops what was buffered and records again.
            refusing.refuse = false;
            profiler_start_new_frame();
            EXPECT_TRUE(profiler.IsEnabled()) << "recording restarts at the next frame";
            EXPECT_EQ(profiler.GetFrameIndex(), 1u);
            profiler_set_enabled(false);
            profiler.RemoveDispatchStream(&refusing);
        },
        512 * 1024);
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
}

// A tool switches categories on the main thread while the dispatcher thread writes their states.
TEST_F(ProfilerRuntimeTest, CategoryStatesReachTheOutputWhileTheyChange)
{
    BuiltinCategoryFlagsScope restoreCategories;
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            MemoryDispatchStream stream(&profiler, &manager, profiler.GetDispatcher());
            profiler.AddDispatchStream(&stream);
            profiler_set_enabled(true);
            profiling::Marker* marker = manager.CreateMarker(profiling::kProfilerCategoryRender, "Test.Switch", 0);
            constexpr int kSwitches = 201;
            for (int i = 0; i < kSwitches; ++i)
            {
                profiler.SetCategoryEnabled(profiling::kProfilerCategoryVr, i % 2 == 0);
                // Every buffer handed over makes the dispatcher write the states that changed.
                profiler_begin(marker);
                profiler_end(marker);
                profiler_flush_separate_thread();
            }
            profiler_set_enabled(false);
            profiler.RemoveDispatchStream(&stream);

            const capture::Capture capture = capture::Read(stream.Bytes());
            ASSERT_TRUE(capture.ok()) << capture.error;
            std::vector<capture::Message> states;
            for (const capture::Message& state : capture.Of(BlockHeader::kGlobalThreadId, kMessageCategoryState))
            {
                if (state.categoryId == profiling::kProfilerCategoryVr)
                    states.push_back(state);
            }
            ASSERT_FALSE(states.empty());
            EXPECT_NE(states.back().flags & profiling::Category::kEnabled, 0u) << "the last switch turned it on";
        });
}

TEST_F(ProfilerRuntimeTest, MaxUsedMemoryRejectsValuesThatAreNotByteCounts)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
        bool reported;
    };
    const Case cases[] = {
        {"1048576", 1048576, false},
        {"0", 0, false},
        {"4294967295", 4294967295u, false},
        {"-1", profiling::kDefaultMaxUsedMemory, true},
        {"4294967296", profiling::kDefaultMaxUsedMemory, true},
        {"12abc", profiling::kDefaultMaxUsedMemory, true},
        {"", profiling::kDefaultMaxUsedMemory, true},
    };
    for (const Case& test : cases)
    {
        BootConfig::GetGlobalConfig().Set("profiler-maxusedmemory", test.text);
        LogCapture log;
        if (test.reported)
            log.Expect(LogType_Error, std::string("Invalid profiler-maxusedmemory value '") + test.text + "'");
        EXPECT_EQ(profiling::ReadMaxUsedMemoryOption(), test.expected) << test.text;
    }
    BootConfig::GetGlobalConfig().RemoveAll();
    EXPECT_EQ(profiling::ReadMaxUsedMemoryOption(), profiling::kDefaultMaxUsedMemory);
}

TEST_F(ProfilerRuntimeTest, CaptureFilePathsGetTheirExtensionOnce)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            EXPECT_TRUE(profiler.SetUserFileStream(core::string(temp.Path("first").c_str())));
            EXPECT_EQ(std::string(profiler.GetUserFilePath().c_str()), temp.Path("first.raw"));
            EXPECT_FALSE(profiler.SetUserFileStream(core::string(temp.Path("first.raw").c_str())))
                << "the same path again";
            EXPECT_TRUE(profiler.SetUserFileStream(core::string(temp.Path("second.raw").c_str())));
            EXPECT_EQ(std::string(profiler.GetUserFilePath().c_str()), temp.Path("second.raw"));
        });
}

TEST_F(ProfilerRuntimeTest, TheFileOutputFollowsItsPath)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            {
                LogCapture log;
                log.Expect(LogType_Error, "No file name has been specified");
                profiler.SetUserFileStreamEnabled(true);
                EXPECT_FALSE(profiler.IsUserFileStreamEnabled());
            }
            const std::string missing = temp.Path("no-such-folder/capture");
            {
                LogCapture log;
                log.Expect(LogType_Error, "Failed to initialize profiler output data file: " + missing + ".raw. ");
                profiler.SetUserFileStream(core::string(missing.c_str()));
                profiler.SetUserFileStreamEnabled(true);
                EXPECT_TRUE(profiler.IsUserFileStreamEnabled()) << "a later switch-on retries";
                EXPECT_EQ(profiler.GetDispatcher()->StreamCount(), 0u);
            }
            // Another path while on: the old file is closed, the new one opened.
            profiler.SetUserFileStream(core::string(temp.Path("a").c_str()));
            EXPECT_TRUE(RawExists(temp.Path("a.raw")));
            profiler.SetUserFileStream(core::string(temp.Path("b").c_str()));
            EXPECT_TRUE(RawExists(temp.Path("b.raw")));
            EXPECT_TRUE(profiler.IsUserFileStreamEnabled());
            EXPECT_EQ(profiler.GetDispatcher()->StreamCount(), 1u);
            // An empty path closes the file and switches the output off.
            profiler.SetUserFileStream(core::string());
            EXPECT_FALSE(profiler.IsUserFileStreamEnabled());
            EXPECT_EQ(profiler.GetDispatcher()->StreamCount(), 0u);
        });
    const capture::Capture first = capture::Read(ReadRawFile(temp.Path("a.raw")));
    EXPECT_TRUE(first.ok()) << "a closed file holds a whole stream: " << first.error;
}

TEST_F(ProfilerRuntimeTest, EnablingWithOnlyWithStreamNeedsAnOutput)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            profiler.SetEnabled(true, true);
            EXPECT_FALSE(profiler.IsEnabled());
            profiler.SetEnabled(true, false);
            EXPECT_TRUE(profiler.IsEnabled());
            EXPECT_TRUE(profiler_is_enabled());
            profiler.SetEnabled(false, false);
            EXPECT_FALSE(profiler_is_enabled());
        });
}

TEST_F(ProfilerRuntimeTest, TheFilterMarkerGatesRecordingOnTheMainThread)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            profiling::Marker* filter = manager.CreateMarker(profiling::kProfilerCategoryOther, "Test.Filter", 0);
            profiler.SetMarkerFiltering("No.Such.Marker");
            profiler.SetMarkerFiltering("Test.Filter");
            profiler_set_enabled(true);
            profiler_start_new_frame();
            EXPECT_FALSE(profiler.IsEnabled()) << "a frame starts outside the filter marker";
            profiler_begin(filter);
            EXPECT_TRUE(profiler.IsEnabled());
            profiler_end(filter);
            EXPECT_FALSE(profiler.IsEnabled());
            std::thread other(
                [&]
                {
                    profiler_begin(filter);
                    profiler_end(filter);
                });
            other.join();
            EXPECT_FALSE(profiler.IsEnabled()) << "other threads do not switch recording";
            profiler.SetMarkerFiltering("");
            profiler_begin(filter);
            EXPECT_FALSE(profiler.IsEnabled());
            profiler_end(filter);
        });
}

struct SeenThread
{
    uint64_t id;
    std::string group;
    std::string name;
};

void RecordThread(const Profiler::ThreadDesc* thread, void* seen)
{
    static_cast<std::vector<SeenThread>*>(seen)->push_back({thread->threadId, thread->groupName, thread->name});
}

TEST_F(ProfilerRuntimeTest, ThreadsRegisterOnceAndAreReportedToCallbacks)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager&)
        {
            WaitForDispatcherRegistration(profiler);
            dynamic_array<ThreadInfo> before(kMemTempAlloc);
            profiler.GetThreadInfos(before);
            std::vector<SeenThread> seen;
            profiler.RegisterNewThreadCallback(&RecordThread, &seen);
            EXPECT_EQ(seen.size(), before.size()) << "one call per registered thread";

            std::thread worker(
                [&]
                {
                    const uint64_t id = profiler_initialize_thread("Group", "First", nullptr, nullptr);
                    EXPECT_EQ(profiler_initialize_thread("Group", "Second", nullptr, nullptr), id);
                    EXPECT_EQ(profiler_get_thread_id(), id);
                    dynamic_array<ThreadInfo> infos(kMemTempAlloc);
                    profiler.GetThreadInfos(infos);
                    EXPECT_EQ(infos.size(), before.size() + 1) << "one entry for the thread";
                    EXPECT_EQ(std::string(infos.back().threadName.c_str()), "Second");
                    const uint32_t counter = profiler.GetThreadInfoChangeCounter();
                    profiler.CleanupThreadByID(1);
                    EXPECT_EQ(profiler.GetThreadInfoChangeCounter(), counter) << "an unknown id changes nothing";
                    profiler_cleanup_thread();
                    EXPECT_FALSE(profiler_is_separate_thread_active()) << "the slot is cleared";
                    EXPECT_EQ(profiler_get_thread_id(), 0u);
                });
            worker.join();
            ASSERT_EQ(seen.size(), before.size() + 2);
            EXPECT_EQ(seen[seen.size() - 2].name, "First");
            EXPECT_EQ(seen.back().name, "Second");
            EXPECT_EQ(seen.back().group, "Group");
            profiler.UnregisterNewThreadCallback(&RecordThread, &seen);

            dynamic_array<ThreadInfo> after(kMemTempAlloc);
            profiler.GetThreadInfos(after);
            EXPECT_EQ(after.size(), before.size());
        });
}

// The global thread-info messages of a stream part that starts at a block boundary.
std::vector<capture::Message> GlobalThreadInfos(const std::string& stream, size_t from)
{
    const capture::Capture part = capture::Read(stream.substr(0, sizeof(Header)) + stream.substr(from));
    EXPECT_TRUE(part.ok()) << part.error;
    return part.Of(BlockHeader::kGlobalThreadId, kMessageThreadInfo);
}

TEST_F(ProfilerRuntimeTest, AnOutputAnnouncesThreadsAgainOnlyAfterAChange)
{
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            WaitForDispatcherRegistration(profiler);
            MemoryDispatchStream stream(&profiler, &manager, profiler.GetDispatcher());
            profiler.AddDispatchStream(&stream);
            std::atomic<int> step{0};
            std::thread managed(
                [&]
                {
                    profiler.InitializeManagedThread("Managed", "First");
                    profiler.InitializeManagedThread("Managed", "Ignored");
                    step = 1;
                    while (step != 2)
                        std::this_thread::yield();
                    profiler.RenameManagedThread(nullptr, "Renamed");
                    step = 3;
                    while (step != 4)
                        std::this_thread::yield();
                    profiler.CleanupManagedThread();
                });
            while (step != 1)
                std::this_thread::yield();
            profiler_set_enabled(true);
            profiler_set_enabled(false);
            size_t mark = stream.Bytes().size();
            profiler_set_enabled(true);
            profiler_set_enabled(false);
            EXPECT_TRUE(GlobalThreadInfos(stream.Bytes(), mark).empty()) << "nothing changed while disabled";

            const uint32_t counter = profiler.GetThreadInfoChangeCounter();
            step = 2;
            while (step != 3)
                std::this_thread::yield();
            EXPECT_EQ(profiler.GetThreadInfoChangeCounter(), counter + 1);
            mark = stream.Bytes().size();
            profiler_set_enabled(true);
            profiler_set_enabled(false);
            bool renamedSeen = false;
            for (const capture::Message& info : GlobalThreadInfos(stream.Bytes(), mark))
                renamedSeen = renamedSeen || (info.group == "Managed" && info.name == "Renamed");
            EXPECT_TRUE(renamedSeen) << "a rename makes every thread appear again";
            step = 4;
            managed.join();
            profiler.RemoveDispatchStream(&stream);
        });
}

TEST_F(ProfilerRuntimeTest, RecordsFromManyThreadsWhileTheDispatcherWrites)
{
    constexpr int kThreads = 4;
    constexpr int kSamples = 20000;
    std::string path;
    std::vector<uint64_t> threadIds(kThreads);
    WithProfiler(
        [&](Profiler& profiler, profiling::ProfilerManager& manager)
        {
            path = StartCapture(profiler);
            profiling::Marker* marker = manager.CreateMarker(profiling::kProfilerCategoryOther, "Test.Parallel", 0);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
            {
                threads.emplace_back(
                    [&, t]
                    {
                        threadIds[t] = profiler_initialize_thread("Test", "Parallel", nullptr, nullptr);
                        for (int i = 0; i < kSamples; ++i)
                        {
                            profiler_begin(marker);
                            profiler_end(marker);
                        }
                        profiler_cleanup_thread();
                    });
            }
            // Frames go on meanwhile: the main thread flushes the workers' buffers under their locks.
            for (int frame = 0; frame < 20; ++frame)
                profiler_start_new_frame();
            for (std::thread& thread : threads)
                thread.join();
            profiler_set_enabled(false);
        });
    const capture::Capture capture = capture::Read(ReadRawFile(path));
    ASSERT_TRUE(capture.ok()) << capture.error;
    const uint32_t markerId = capture.MarkerId("Test.Parallel");
    for (uint64_t thread : threadIds)
        EXPECT_EQ(SamplesOf(capture, thread, markerId).size(), size_t(2 * kSamples)) << "nothing lost";
}
} // namespace
