// The internal calls of AsyncReadManager, ReadHandle and FileHandle as scripts make them, on the
// engine's read manager: reads through a file handle, what scripts may not pass (negative counts,
// missing commands, handles already released or closed, a release before the read completed), the
// calls that refuse other threads, and the read-metrics switches.
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/AsyncReadManagerManaged.h"
#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
typedef AsyncReadManagerManaged::ReadHandle ReadHandle;
typedef AsyncReadManagerManaged::ManagedFileHandle FileHandle;

std::string ReadMember(const char* classAndMember)
{
    return std::string("Oxlen.IO.LowLevel.Unsafe.") + classAndMember;
}

template <typename Function>
Function* ReadCall(const char* classAndMember)
{
    return InternalCall<Function>(ReadMember(classAndMember).c_str());
}

// The script's side of the calls used below.
FileHandle OpenFile(const char* path)
{
    FileHandle file{};
    ReadCall<void(NatrunString*, FileHandle&)>("AsyncReadManager::OpenFileAsync_Internal_Injected")(ManagedString(path),
                                                                                                    file);
    return file;
}
JobFence FileJob(const FileHandle& file)
{
    JobFence fence;
    ReadCall<void(const FileHandle&, JobFence&)>("FileHandle::GetJobHandle_Internal_Injected")(file, fence);
    return fence;
}
ReadHandle ReadCopy(const FileHandle& file, ReadCommandArray* commands)
{
    ReadHandle read{};
    ReadCall<void(const FileHandle&, void*, ReadHandle&)>(
        "AsyncReadManager::ReadWithHandlesInternal_NativeCopy_Injected")(file, commands, read);
    return read;
}
ReadHandle ReadInPlace(const FileHandle& file, ReadCommandArray* commands, const JobFence& dependency)
{
    ReadHandle read{};
    ReadCall<void(const FileHandle&, void*, const JobFence&, ReadHandle&)>(
        "AsyncReadManager::ReadWithHandlesInternal_NativePtr_Injected")(file, commands, dependency, read);
    return read;
}
JobFence ReadJob(const ReadHandle& read)
{
    JobFence fence;
    ReadCall<void(const ReadHandle&, JobFence&)>("ReadHandle::GetJobHandle_Injected")(read, fence);
    return fence;
}
void Release(const ReadHandle& read)
{
    ReadCall<void(const ReadHandle&)>("ReadHandle::ReleaseReadHandle_Injected")(read);
}
JobFence CloseFile(const FileHandle& file)
{
    JobFence fence;
    ReadCall<void(const FileHandle&, const JobFence&, JobFence&)>("AsyncReadManager::CloseFileAsync_Injected")(
        file, JobFence(), fence);
    return fence;
}

class AsyncReadManagerBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        BootConfig::GetGlobalConfig().Set("job-worker-count", "2");
        JobSystem::CreateJobSystem();
        InitializeAsyncReadManager();
        path = temp.Path("data.bin");
        WriteRawFile(path, "0123456789abcdefghij");
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        JobSystem::ShutdownJobThreads();
        JobSystem::DestroyJobSystem();
        BootConfig::GetGlobalConfig().RemoveAll();
        ExportBindingsTest::TearDown();
    }

    // The file opened, as scripts wait for it.
    FileHandle OpenedFile()
    {
        FileHandle file{};
        EXPECT_EQ(RunScript([&] { file = OpenFile(path.c_str()); }), "");
        JobFence fence;
        EXPECT_EQ(RunScript([&] { fence = FileJob(file); }), "");
        SyncFenceNoClear(fence);
        return file;
    }
    static std::string Raised(const std::function<void()>& script)
    {
        const std::string text = RunScript(script);
        return text.substr(0, text.find('\n'));
    }

    TemporaryDirectory temp;
    LogCapture log;
    std::string path;
};

TEST_F(AsyncReadManagerBindingsTest, AScriptReadsThroughAFileHandleAndClosesIt)
{
    const FileHandle file = OpenedFile();
    char first[4];
    char second[6];
    ReadCommand commands[] = {{first, 2, 4}, {second, 14, 6}};
    ReadCommandArray array{commands, 2};
    int fileStatus = -1;
    ReadHandle read{};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      fileStatus = ReadCall<int(const FileHandle&)>("FileHandle::GetFileStatus_Internal")(file);
                      read = ReadCopy(file, &array);
                  }),
              "");
    EXPECT_EQ(fileStatus, AsyncReadManagerManaged::kFileStatusOpen);
    JobFence done;
    EXPECT_EQ(RunScript([&] { done = ReadJob(read); }), "");
    SyncFenceNoClear(done);

    int status = -1;
    long long bytes = 0;
    long long count = 0;
    long long second_bytes = 0;
    const uint64_t* perRead = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      status = ReadCall<int(const ReadHandle&)>("ReadHandle::GetReadStatus_Injected")(read);
                      bytes = ReadCall<long long(const ReadHandle&)>("ReadHandle::GetBytesRead_Injected")(read);
                      count = ReadCall<long long(const ReadHandle&)>("ReadHandle::GetReadCount_Injected")(read);
                      second_bytes = ReadCall<long long(const ReadHandle&, unsigned)>(
                          "ReadHandle::GetBytesReadForCommand_Injected")(read, 1);
                      perRead = static_cast<const uint64_t*>(
                          ReadCall<const void*(const ReadHandle&)>("ReadHandle::GetBytesReadArray_Injected")(read));
                  }),
              "");
    EXPECT_EQ(status, AsyncReadCommand::kStatusComplete);
    EXPECT_EQ(bytes, 10);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(second_bytes, 6);
    ASSERT_NE(perRead, nullptr);
    EXPECT_EQ(perRead[0], 4u);
    EXPECT_EQ(std::string(first, 4), "2345");
    EXPECT_EQ(std::string(second, 6), "efghij");

    unsigned char valid = 2;
    JobFence closed;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      Release(read);
                      valid =
                          ReadCall<unsigned char(const ReadHandle&)>("ReadHandle::IsReadHandleValid_Injected")(read);
                      closed = CloseFile(file);
                  }),
              "");
    EXPECT_EQ(valid, 0);
    SyncFenceNoClear(closed);
    EXPECT_EQ(
        RunScript([&] { valid = ReadCall<unsigned char(const FileHandle&)>("FileHandle::IsFileHandleValid")(file); }),
        "");
    EXPECT_EQ(valid, 0);
}

TEST_F(AsyncReadManagerBindingsTest, CommandListsThatPointNowhereAreRefused)
{
    const FileHandle file = OpenedFile();
    ReadCommandArray negative{nullptr, -1};
    ReadCommand one{nullptr, 0, 1};
    ReadCommandArray negativeWithCommands{&one, -5};
    ReadCommandArray missing{nullptr, 3};
    const struct
    {
        const char* name;
        std::function<void()> script;
        const char* raised;
    } cases[] = {
        {"copy, negative count", [&] { ReadCopy(file, &negative); },
         "System.ArgumentException: The read command count -1 is negative."},
        {"in place, negative count", [&] { ReadInPlace(file, &negativeWithCommands, JobFence()); },
         "System.ArgumentException: The read command count -5 is negative."},
        {"in place, missing commands", [&] { ReadInPlace(file, &missing, JobFence()); },
         "System.ArgumentException: The read commands are null while their count is 3."},
        {"copy, no array", [&] { ReadCopy(file, nullptr); }, "System.ArgumentNullException"},
        {"by path, missing commands",
         [&]
         {
             ReadHandle read{};
             ReadCall<void(NatrunString*, void*, unsigned, NatrunString*, unsigned long long, int, ReadHandle&)>(
                 "AsyncReadManager::ReadInternal_Injected")(ManagedString(path.c_str()), nullptr, 2,
                                                            ManagedString("asset"), 0, 0, read);
         },
         "System.ArgumentException: The read commands are null while their count is 2."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Raised(c.script).rfind(c.raised, 0), 0u) << Raised(c.script);
    }
    JobFence closed;
    EXPECT_EQ(RunScript([&] { closed = CloseFile(file); }), "");
    SyncFenceNoClear(closed);
}

TEST_F(AsyncReadManagerBindingsTest, ReleasedClosedAndUnfinishedHandlesAreRefused)
{
    const FileHandle file = OpenedFile();
    char buffer[4];
    ReadCommand command{buffer, 0, 4};
    ReadCommandArray array{&command, 1};
    JobFence gate = CreateManualJobFence();
    ReadHandle pending{};
    EXPECT_EQ(RunScript([&] { pending = ReadInPlace(file, &array, gate); }), "");
    EXPECT_EQ(Raised([&] { Release(pending); }),
              "System.InvalidOperationException: The read has not completed: wait for its JobHandle before releasing "
              "the ReadHandle.");
    CompleteManualJobFence(gate);
    JobFence done;
    EXPECT_EQ(RunScript([&] { done = ReadJob(pending); }), "");
    SyncFenceNoClear(done);
    EXPECT_EQ(RunScript([&] { Release(pending); }), "");

    const char* const invalidRead =
        "System.ArgumentException: The ReadHandle is invalid: it was released or never requested.";
    EXPECT_EQ(Raised([&] { Release(pending); }), invalidRead);
    EXPECT_EQ(Raised([&] { ReadCall<int(const ReadHandle&)>("ReadHandle::GetReadStatus_Injected")(pending); }),
              invalidRead);
    EXPECT_EQ(Raised([&] { ReadJob(pending); }), invalidRead);

    JobFence closed;
    EXPECT_EQ(RunScript([&] { closed = CloseFile(file); }), "");
    const char* const invalidFile =
        "System.ArgumentException: The FileHandle is invalid: it was closed or never opened.";
    EXPECT_EQ(Raised([&] { CloseFile(file); }), invalidFile);
    EXPECT_EQ(Raised([&] { ReadCopy(file, &array); }), invalidFile);
    SyncFenceNoClear(closed);
}

TEST_F(AsyncReadManagerBindingsTest, FileQueriesAndCancelRefuseOtherThreads)
{
    const FileHandle file = OpenedFile();
    const struct
    {
        const char* member;
        std::function<void()> script;
    } guarded[] = {
        {"IsFileHandleValid",
         [&] { ReadCall<unsigned char(const FileHandle&)>("FileHandle::IsFileHandleValid")(file); }},
        {"GetFileStatus_Internal",
         [&] { ReadCall<int(const FileHandle&)>("FileHandle::GetFileStatus_Internal")(file); }},
        {"GetJobHandle_Internal", [&] { FileJob(file); }},
        {"CancelInternal",
         [&] { ReadCall<void(const ReadHandle&)>("ReadHandle::CancelInternal_Injected")(ReadHandle{}); }},
    };
    for (const auto& call : guarded)
    {
        std::string refusal;
        std::thread(
            [&]
            {
                ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
                refusal = Raised(call.script);
                scripting_thread_detach(thread);
            })
            .join();
        EXPECT_EQ(refusal, std::string("OxlenEngine.OxlenException: ") + call.member +
                               " can only be called from the main thread.");
    }
    // The rest serve job code on any thread.
    unsigned char valid = 2;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            RunScript(
                [&] {
                    valid = ReadCall<unsigned char(const ReadHandle&)>("ReadHandle::IsReadHandleValid_Injected")(
                        ReadHandle{});
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(valid, 0);
    JobFence closed;
    EXPECT_EQ(RunScript([&] { closed = CloseFile(file); }), "");
    SyncFenceNoClear(closed);
}

TEST_F(AsyncReadManagerBindingsTest, ScriptsSwitchReadMetricsCollection)
{
    const auto metrics = [](const char* member)
    { return ReadMember((std::string("AsyncReadManagerMetrics::") + member).c_str()); };
    unsigned char started = 2;
    unsigned char stopped = 2;
    unsigned long long outside = 1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void()>(metrics("StartCollectingMetrics").c_str())();
                      started = InternalCall<unsigned char()>(metrics("IsEnabled").c_str())();
                      InternalCall<void()>(metrics("ClearMetrics_Internal").c_str())();
                      outside = InternalCall<unsigned long long(unsigned char)>(
                          metrics("GetTotalSizeOfNonASRMReadsBytes").c_str())(1);
                      InternalCall<void()>(metrics("StopCollectingMetrics").c_str())();
                      stopped = InternalCall<unsigned char()>(metrics("IsEnabled").c_str())();
                  }),
              "");
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(outside, 0u);
    CleanupAsyncReadManager();
    EXPECT_EQ(Raised([&] { InternalCall<unsigned char()>(metrics("IsEnabled").c_str())(); })
                  .rfind("System.InvalidOperationException: IsEnabled", 0),
              0u);
    InitializeAsyncReadManager();
}

// A record as scripts read it.
struct ScriptReadMetric
{
    MetricsBase base;
    NatrunString* assetName;
    NatrunString* fileName;
};

std::string MetricsMember(const char* member)
{
    return ReadMember((std::string("AsyncReadManagerMetrics::") + member).c_str());
}

TEST_F(AsyncReadManagerBindingsTest, ScriptsFetchReadRecordsIntoArraysAndLists)
{
    GetAsyncReadManagerMetrics()->StartCollecting();
    char buffer[5];
    ReadCommand command{buffer, 0, 5};
    const ReadHandle read = AsyncReadManagerManaged::Read(core::string(path.c_str()), &command, 1,
                                                          core::string("asset"), 28, kAssetSubsystemTexture);
    SyncFenceNoClear(AsyncReadManagerManaged::GetJobHandle(read));
    AsyncReadManagerManaged::ReleaseReadHandle(read);

    const auto recordsOf = [](NatrunObject* array, uint32_t count)
    {
        std::vector<std::pair<int, std::string>> records;
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* record = static_cast<const ScriptReadMetric*>(
                scripting_array_element_ptr(ScriptingArrayPtr(array), int(i), sizeof(ScriptReadMetric)));
            records.emplace_back(record->base.state,
                                 scripting_cpp_string_for(ScriptingStringPtr(record->fileName)).c_str());
        }
        return records;
    };
    const std::vector<std::pair<int, std::string>> completed = {{kProcessingStateCompleted, path}};

    NatrunObject* all = nullptr;
    EXPECT_EQ(
        RunScript(
            [&] { all = InternalCall<NatrunObject*(unsigned char)>(MetricsMember("GetMetrics_Internal").c_str())(0); }),
        "");
    EXPECT_EQ(recordsOf(all, scripting_array_length_safe(ScriptingArrayPtr(all))), completed);

    // A filter set of failed reads only: none of them.
    NatrunClass* filtersClass = GetCoreScriptingClasses().asyncReadManagerMetricsFilters;
    ScriptingObjectPtr filters = scripting_object_new(filtersClass);
    ScriptingArrayPtr states = scripting_array_new(GetCommonScriptingClasses().int32, 4, 1);
    *static_cast<int32_t*>(scripting_array_element_ptr(states, 0, 4)) = kProcessingStateFailed;
    NatrunClassField* statesField = NatrunBinding::natrun_class_get_field_from_name(filtersClass, "States");
    ASSERT_NE(statesField, nullptr);
    NatrunBinding::natrun_field_set_value_object(filters.GetBackendPointer(), statesField, states.GetBackendPointer());
    NatrunObject* failed = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      failed = InternalCall<NatrunObject*(NatrunObject*, unsigned char)>(
                          MetricsMember("GetMetrics_Filtered_Internal").c_str())(filters.GetBackendPointer(), 0);
                  }),
              "");
    EXPECT_EQ(scripting_array_length_safe(ScriptingArrayPtr(failed)), 0u);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<NatrunObject*(NatrunObject*, unsigned char)>(
                          MetricsMember("GetMetrics_Filtered_Internal").c_str())(nullptr, 0);
                  })
                  .rfind("System.NullReferenceException", 0),
              0u);

    // The list gets a longer item array, its count and a new version; `clear` drops the record.
    ScriptingClassPtr recordClass = GetCoreScriptingClasses().asyncReadManagerRequestMetric;
    ScriptingObjectPtr list = scripting_object_new(
        natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &recordClass));
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(NatrunObject*, unsigned char)>(
                          MetricsMember("GetMetrics_NoAlloc_Internal").c_str())(list.GetBackendPointer(), 1);
                  }),
              "");
    const ManagedListLayout& layout = ManagedListLayoutOf(list);
    EXPECT_EQ(layout.size, 1);
    EXPECT_EQ(layout.version, 1);
    EXPECT_EQ(recordsOf(layout.items.GetBackendPointer(), uint32_t(layout.size)), completed);
    EXPECT_EQ(GetAsyncReadManagerMetrics()->GetMetrics(false).size(), 0u);
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<void(NatrunObject*, unsigned char)>(
                          MetricsMember("GetMetrics_NoAlloc_Internal").c_str())(nullptr, 0);
                  })
                  .rfind("System.ArgumentNullException", 0),
              0u);
}
// The summary a script receives, read by its layout.
AsyncReadManagerSummaryMetrics SummaryOf(NatrunObject* object)
{
    AsyncReadManagerSummaryMetrics summary;
    std::memcpy(&summary, reinterpret_cast<const char*>(object) + scripting_object_header_size(), sizeof(summary));
    return summary;
}

TEST_F(AsyncReadManagerBindingsTest, ScriptsSummariseRecordsTheyPassBackOrTheLiveOnes)
{
    // Three completed reads of 128, 256 and 384 bytes, each 10 microseconds in queue and 2, 4 and 6
    // reading, and a canceled one that counts nowhere.
    ScriptingClassPtr recordClass = GetCoreScriptingClasses().asyncReadManagerRequestMetric;
    ScriptingArrayPtr records = scripting_array_new(recordClass, sizeof(ScriptReadMetric), 4);
    const struct
    {
        uint64_t size;
        double totalTime;
        ProcessingState state;
    } passed[] = {{128, 12, kProcessingStateCompleted},
                  {256, 14, kProcessingStateCompleted},
                  {384, 16, kProcessingStateCompleted},
                  {999, 30, kProcessingStateCanceled}};
    for (int i = 0; i < 4; ++i)
    {
        MetricsBase& record =
            static_cast<ScriptReadMetric*>(scripting_array_element_ptr(records, i, sizeof(ScriptReadMetric)))->base;
        record.sizeBytes = passed[i].size;
        record.timeInQueue = 10;
        record.totalTime = passed[i].totalTime;
        record.state = passed[i].state;
        record.readType = kFileReadTypeAsync;
    }
    ScriptingObjectPtr list = scripting_object_new(
        natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &recordClass));
    ManagedListLayoutOf(list).items = ScriptingObjectPtr(records.GetBackendPointer());
    ManagedListLayoutOf(list).size = 4;

    NatrunObject* ofArray = nullptr;
    NatrunObject* ofList = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      ofArray = InternalCall<NatrunObject*(NatrunObject*)>(
                          MetricsMember("GetSummaryOfMetrics_Internal").c_str())(records.GetBackendPointer());
                      ofList = InternalCall<NatrunObject*(NatrunObject*)>(
                          MetricsMember("GetSummaryOfMetrics_FromContainer_Internal").c_str())(
                          list.GetBackendPointer());
                  }),
              "");
    for (NatrunObject* object : {ofArray, ofList})
    {
        ASSERT_NE(object, nullptr);
        const AsyncReadManagerSummaryMetrics summary = SummaryOf(object);
        EXPECT_EQ(summary.totalBytesRead, 768u);
        EXPECT_FLOAT_EQ(summary.averageReadSize, 256.0f);
        EXPECT_FLOAT_EQ(summary.averageBandwidth, 64.0f);
        EXPECT_EQ(summary.numberOfCompletedRequests, 3);
        EXPECT_EQ(summary.totalNumberOfRequests, 3);
    }

    // Filtered to failed reads: nothing; a null filter set is refused.
    NatrunClass* filtersClass = GetCoreScriptingClasses().asyncReadManagerMetricsFilters;
    ScriptingObjectPtr filters = scripting_object_new(filtersClass);
    ScriptingArrayPtr states = scripting_array_new(GetCommonScriptingClasses().int32, 4, 1);
    *static_cast<int32_t*>(scripting_array_element_ptr(states, 0, 4)) = kProcessingStateFailed;
    NatrunBinding::natrun_field_set_value_object(
        filters.GetBackendPointer(), NatrunBinding::natrun_class_get_field_from_name(filtersClass, "States"),
        states.GetBackendPointer());
    NatrunObject* filtered = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      filtered = InternalCall<NatrunObject*(NatrunObject*, NatrunObject*)>(
                          MetricsMember("GetSummaryOfMetricsWithFilters_FromContainer_Internal").c_str())(
                          list.GetBackendPointer(), filters.GetBackendPointer());
                  }),
              "");
    EXPECT_EQ(SummaryOf(filtered).totalNumberOfRequests, 0);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<NatrunObject*(NatrunObject*, NatrunObject*)>(
                          MetricsMember("GetSummaryOfMetricsWithFilters_Internal").c_str())(records.GetBackendPointer(),
                                                                                            nullptr);
                  })
                  .rfind("System.NullReferenceException", 0),
              0u);

    // The live records: one completed read.
    GetAsyncReadManagerMetrics()->StartCollecting();
    char buffer[5];
    ReadCommand command{buffer, 0, 5};
    const ReadHandle read = AsyncReadManagerManaged::Read(core::string(path.c_str()), &command, 1,
                                                          core::string("asset"), 28, kAssetSubsystemTexture);
    SyncFenceNoClear(AsyncReadManagerManaged::GetJobHandle(read));
    AsyncReadManagerManaged::ReleaseReadHandle(read);
    NatrunObject* live = nullptr;
    EXPECT_EQ(RunScript(
                  [&] {
                      live = InternalCall<NatrunObject*(unsigned char)>(
                          MetricsMember("GetSummaryMetrics_Internal").c_str())(1);
                  }),
              "");
    EXPECT_EQ(SummaryOf(live).numberOfCompletedRequests, 1);
    EXPECT_EQ(SummaryOf(live).totalBytesRead, 5u);
    EXPECT_EQ(GetAsyncReadManagerMetrics()->GetMetrics(false).size(), 0u);
}
} // namespace
