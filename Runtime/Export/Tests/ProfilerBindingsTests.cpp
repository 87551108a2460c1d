#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Profiler/Profiler.bindings.h"
#include "Runtime/Export/Profiler/ProfilerRecorder.bindings.h"
#include "Runtime/Export/Profiler/ProfilerUnsafeUtility.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorderProxy.h"
#include "Runtime/Profiler/ProfilerRecordingInterface.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"

namespace
{
using profiling::Marker;
using profiling::ProfilerRecorderProxy;

using RecorderCreateCall = void(const uint64_t&, int, uint32_t, void*&);
using RecorderControlCall = void(void* const&, int);
using RecorderCountCall = int(void* const&, int);
using RecorderBoolCall = unsigned char(void* const&);
using RecorderSampleCall = void(void* const&, int, ProfilerRecorderSample__&);
using RecorderCopyListCall = void(void* const&, ScriptingBackendNativeObjectPtrOpaque*, unsigned char);
using RecorderCopyPointerCall = int(void* const&, ProfilerRecorderSample__*, int, unsigned char);
using HandleByNameCall = void(const uint16_t&, ScriptingBackendNativeStringPtrOpaque*, uint64_t&);
using HandleAvailableCall = void(ScriptingBackendNativeObjectPtrOpaque*);
using HandleDescriptionCall = void(const uint64_t&, ProfilerRecorderDescription__&);
using CategoryByNameCall = uint16_t(const uint16_t*, int);
using CategoryCreateCall = uint16_t(ScriptingBackendNativeStringPtrOpaque*, uint16_t);
using CategoryDescriptionCall = void(uint16_t, ProfilerCategoryDescription__&);
using MarkerCreateCall = void*(ScriptingBackendNativeStringPtrOpaque*, uint16_t, uint16_t, int);
using MarkerGetCall = void*(ScriptingBackendNativeStringPtrOpaque*);
using MarkerSampleCall = void(void*);
using MarkerNameCall = ScriptingBackendNativeStringPtrOpaque*(void*);
using CounterCreateCall = void*(void**, ScriptingBackendNativeStringPtrOpaque*, uint16_t, uint16_t, uint8_t, uint8_t,
                                int, uint16_t);
using CounterFlushCall = void(void*);
using StartOperationCall = void(uint32_t, unsigned char, ScriptingBackendNativeStringPtrOpaque*, unsigned char);
using ProfilerStringGetCall = ScriptingBackendNativeStringPtrOpaque*();
using ProfilerIntGetCall = int();
using ProfilerBoolGetCall = unsigned char();
using ProfilerSizeOfCall = int64_t(ScriptingBackendNativeObjectPtrOpaque*);
using EmitMetadataCall = void(const void*, int, int, const void*, int, int, unsigned char);
using EmitArrayMetadataCall = void(const void*, int, int, ScriptingBackendNativeArrayPtrOpaque*, int, int,
                                   unsigned char);
using AddFramesCall = void(ScriptingBackendNativeStringPtrOpaque*, unsigned char);

template <typename Function>
Function* RecorderCall(const char* member)
{
    return InternalCall<Function>(("Oxlen.Profiling.ProfilerRecorder::" + std::string(member)).c_str());
}

template <typename Function>
Function* HandleCall(const char* member)
{
    return InternalCall<Function>(
        ("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::" + std::string(member)).c_str());
}

template <typename Function>
Function* UnsafeCall(const char* member)
{
    return InternalCall<Function>(
        ("Oxlen.Profiling.LowLevel.Unsafe.ProfilerUnsafeUtility::" + std::string(member)).c_str());
}

template <typename Function>
Function* ProfilerCall(const char* member)
{
    return InternalCall<Function>(("OxlenEngine.Profiling.Profiler::" + std::string(member)).c_str());
}

constexpr uint32_t kStartImmediately = ProfilerRecorderProxy::kStartImmediately;

// The test process's profiler hidden for the scope: the script interface sees none.
class NoProfilerScope
{
public:
    NoProfilerScope()
        : m_Instance(profiling::ProfilerRecordingInterface::s_ProfilerInstance.exchange(nullptr)),
          m_Active(profiling::ProfilerRecordingInterface::s_ActiveProfilerInstance.exchange(nullptr))
    {
    }
    ~NoProfilerScope()
    {
        profiling::ProfilerRecordingInterface::s_ActiveProfilerInstance.store(m_Active);
        profiling::ProfilerRecordingInterface::s_ProfilerInstance.store(m_Instance);
    }
    NoProfilerScope(const NoProfilerScope&) = delete;
    NoProfilerScope& operator=(const NoProfilerScope&) = delete;

private:
    profiling::Profiler* m_Instance;
    profiling::Profiler* m_Active;
};

class ProfilerBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        if (profiling::GetProfilerManagerPtr() == nullptr)
        {
            profiling::ProfilerManager::Initialize();
            m_OwnsManager = true;
        }
        manager = profiling::GetProfilerManagerPtr();
    }
    void TearDown() override
    {
        for (void* recorder : m_Recorders)
            RecorderCall<RecorderControlCall>("Control_Injected")(recorder, 4);
        if (m_OwnsManager)
            profiling::ProfilerManager::Shutdown();
        ExportBindingsTest::TearDown();
    }

    // The recorder and what creating it raised.
    std::pair<void*, std::string> CreateRecorder(uint64_t handle, int capacity, uint32_t options)
    {
        void* recorder = nullptr;
        const std::string raised = RunScript(
            [&] { RecorderCall<RecorderCreateCall>("Create_Injected")(handle, capacity, options, recorder); });
        if (recorder != nullptr)
            m_Recorders.push_back(recorder);
        return {recorder, raised};
    }
    // A counter made by scripts and its value record.
    void* CreateCounter(const char* name, Marker** marker)
    {
        void* value = nullptr;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          value = UnsafeCall<CounterCreateCall>("CreateCounterValue")(
                              reinterpret_cast<void**>(marker), ManagedString(name), 1, 0,
                              kOxlenProfilerMarkerDataTypeInt32, kOxlenProfilerMarkerDataUnitCount, 4, 0);
                      }),
                  "");
        return value;
    }
    static ScriptingObjectPtr NewList(ScriptingClassPtr element)
    {
        NatrunClass* listClass =
            natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &element);
        return scripting_object_new(listClass);
    }
    static uint64_t HandleOf(const Marker* marker) { return reinterpret_cast<uintptr_t>(marker); }

    profiling::ProfilerManager* manager = nullptr;

private:
    bool m_OwnsManager = false;
    std::vector<void*> m_Recorders;
};

TEST_F(ProfilerBindingsTest, RecordersOfTimeMarkersNeedASumOrAThreadFilter)
{
    Marker* time = manager->GetOrCreateMarker(1, "Script.TimeMarker", 0);
    Marker* counter = nullptr;
    CreateCounter("Script.Counter", &counter);
    const auto refused = CreateRecorder(HandleOf(time), 4, kStartImmediately);
    EXPECT_EQ(refused.first, nullptr);
    EXPECT_EQ(refused.second, "System.NotSupportedException: ProfilerRecorder can collect samples from "
                              "ProfilerMarkers only with SumAllSamplesInFrame or CollectOnlyOnCurrentThread flags");
    EXPECT_NE(CreateRecorder(HandleOf(time), 4, kStartImmediately | ProfilerRecorderProxy::kSumAllSamplesInFrame).first,
              nullptr);
    EXPECT_NE(CreateRecorder(HandleOf(counter), 4, kStartImmediately).first, nullptr);
    const auto invalid = CreateRecorder(ProfilerRecorderProxy::kInvalidHandle, 4, kStartImmediately);
    EXPECT_EQ(invalid, (std::pair<void*, std::string>(nullptr, "")));
}

TEST_F(ProfilerBindingsTest, AHandleByNameBeforeTheMarkerExistsIsNotValidUntilDefined)
{
    uint64_t handle = 0;
    ScriptingObjectPtr list = NewList(GetCommonScriptingClasses().uInt64);
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      HandleCall<HandleByNameCall>("GetByName_Injected")(7, ManagedString("Later.Defined"), handle);
                      HandleCall<HandleAvailableCall>("GetAvailable")(list.GetBackendPointer());
                  }),
              "");
    ASSERT_NE(handle, ProfilerRecorderProxy::kInvalidHandle);
    const auto recorder = CreateRecorder(handle, 4, kStartImmediately);
    ASSERT_NE(recorder.first, nullptr) << recorder.second;
    unsigned char valid = 2;
    RunScript([&] { valid = RecorderCall<RecorderBoolCall>("GetValid_Injected")(recorder.first); });
    EXPECT_EQ(valid, 0);
    const ManagedListLayout& layout = ManagedListLayoutOf(list);
    const auto* handles = static_cast<const uint64_t*>(
        scripting_array_element_ptr(ScriptingArrayPtr(layout.items.GetBackendPointer()), 0, 8));
    EXPECT_EQ(layout.version, 1);
    EXPECT_EQ(std::count(handles, handles + layout.size, handle), 0) << "a precreated marker is not listed";

    manager->GetOrCreateMarker(7, "Later.Defined", 0);
    RunScript([&] { valid = RecorderCall<RecorderBoolCall>("GetValid_Injected")(recorder.first); });
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(RunScript([] { HandleCall<HandleAvailableCall>("GetAvailable")(nullptr); })
                  .rfind("System.ArgumentNullException", 0),
              0u);
}

TEST_F(ProfilerBindingsTest, CounterSamplesAreReadCopiedAndReset)
{
    Marker* marker = nullptr;
    int32_t* value = static_cast<int32_t*>(CreateCounter("Script.Samples", &marker));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(marker->HasAnyFlag(Marker::kScript));
    EXPECT_TRUE(marker->HasAnyFlag(Marker::kCounter));
    const auto recorder = CreateRecorder(HandleOf(marker), 8, kStartImmediately);
    ASSERT_NE(recorder.first, nullptr);
    for (int32_t i = 1; i <= 5; ++i)
    {
        *value = i * 10;
        RunScript([&] { UnsafeCall<CounterFlushCall>("FlushCounterValue")(value); });
    }
    ProfilerRecorderSample__ third{};
    int count = 0, capacity = 0;
    const std::string capacityRefusal =
        RunScript([&] { RecorderCall<RecorderSampleCall>("GetSampleInternal_Injected")(recorder.first, 8, third); });
    const std::string countRefusal =
        RunScript([&] { RecorderCall<RecorderSampleCall>("GetSampleInternal_Injected")(recorder.first, 5, third); });
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      RecorderCall<RecorderSampleCall>("GetSampleInternal_Injected")(recorder.first, 2, third);
                      count = RecorderCall<RecorderCountCall>("GetCount_Injected")(recorder.first, 0);
                      capacity = RecorderCall<RecorderCountCall>("GetCount_Injected")(recorder.first, 1);
                  }),
              "");
    EXPECT_EQ(capacityRefusal, "System.IndexOutOfRangeException: index 8 must be in range from 0 to 8 (Capacity)");
    EXPECT_EQ(countRefusal, "System.IndexOutOfRangeException: index 5 must be in range from 0 to 5 (Count)");
    EXPECT_EQ(third.value, 30);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(capacity, 8);

    ScriptingObjectPtr list = NewList(CoreClass("Keyframe"));
    ProfilerRecorderSample__ two[2] = {};
    int copied = 0;
    ASSERT_EQ(
        RunScript(
            [&]
            {
                RecorderCall<RecorderCopyListCall>("CopyTo_List_Injected")(recorder.first, list.GetBackendPointer(), 0);
                copied = RecorderCall<RecorderCopyPointerCall>("CopyTo_Pointer_Injected")(recorder.first, two, 2, 1);
                count = RecorderCall<RecorderCountCall>("GetCount_Injected")(recorder.first, 0);
            }),
        "");
    const ManagedListLayout& layout = ManagedListLayoutOf(list);
    ASSERT_EQ(layout.size, 5);
    EXPECT_EQ(static_cast<const ProfilerRecorderSample__*>(
                  scripting_array_element_ptr(ScriptingArrayPtr(layout.items.GetBackendPointer()), 4, 24))
                  ->value,
              50);
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(two[1].value, 20);
    EXPECT_EQ(count, 0) << "reset after the copy";
}

TEST_F(ProfilerBindingsTest, CategoriesAndMarkersFromScripts)
{
    const std::u16string unknown = u"No.Such.Category";
    uint16_t byName = 0, created = 0;
    ProfilerCategoryDescription__ missing{};
    void* first = nullptr;
    void* second = nullptr;
    void* precreated = nullptr;
    ProfilerRecorderDescription__ description{};
    uint64_t laterHandle = 0;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      byName = UnsafeCall<CategoryByNameCall>("GetCategoryByName_Unsafe")(
                          reinterpret_cast<const uint16_t*>(unknown.data()), static_cast<int>(unknown.size()));
                      created = UnsafeCall<CategoryCreateCall>("CreateCategory")(ManagedString("Script.Category"), 3);
                      UnsafeCall<CategoryDescriptionCall>("GetCategoryDescription_Injected")(60000, missing);
                      first =
                          UnsafeCall<MarkerCreateCall>("CreateMarker")(ManagedString("Script.Marker"), created, 0, 0);
                      second = UnsafeCall<MarkerCreateCall>("CreateMarker")(ManagedString("Script.Marker"), created,
                                                                            Marker::kSampleGpu, 0);
                      HandleCall<HandleByNameCall>("GetByName_Injected")(1, ManagedString("Only.Asked"), laterHandle);
                      precreated = UnsafeCall<MarkerGetCall>("GetMarker")(ManagedString("Only.Asked"));
                      HandleCall<HandleDescriptionCall>("GetDescriptionInternal_Injected")(
                          reinterpret_cast<uintptr_t>(first), description);
                  }),
              "");
    EXPECT_EQ(byName, 1);
    EXPECT_GT(created, 1);
    EXPECT_EQ(missing.id, 60000);
    EXPECT_STREQ(missing.name, manager->GetCategory(1u)->name);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(static_cast<Marker*>(first)->HasAnyFlag(Marker::kScript));
    EXPECT_TRUE(static_cast<Marker*>(first)->HasAnyFlag(Marker::kSampleGpu));
    EXPECT_EQ(precreated, nullptr);
    EXPECT_EQ(description.category, created);
    EXPECT_EQ(description.dataType, kOxlenProfilerMarkerDataTypeInt64);
    EXPECT_EQ(description.unit, kOxlenProfilerMarkerDataUnitTimeNanoseconds);
    EXPECT_EQ(std::string(description.name, description.nameLength), "Script.Marker");
}

TEST_F(ProfilerBindingsTest, ScriptSamplesReachTheMarkersListeners)
{
    Marker* marker = manager->GetOrCreateMarker(1, "Script.Listened", 0);
    std::vector<RecordingListener::Event> events;
    std::mutex mutex;
    RecordingListener listener("script", events, mutex);
    manager->RegisterMarkerCallback(listener.Node(), marker);
    std::string name;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      UnsafeCall<MarkerSampleCall>("BeginSample")(marker);
                      UnsafeCall<MarkerSampleCall>("EndSample")(marker);
                      UnsafeCall<MarkerSampleCall>("BeginSample")(nullptr);
                      UnsafeCall<MarkerSampleCall>("EndSample")(nullptr);
                      name = TextOf(UnsafeCall<MarkerNameCall>("Internal_GetName")(marker));
                  }),
              "");
    manager->UnregisterMarkerCallback(listener.Node(), marker);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kOxlenProfilerMarkerEventTypeBegin);
    EXPECT_EQ(events[1].type, kOxlenProfilerMarkerEventTypeEnd);
    EXPECT_EQ(name, "Script.Listened");
}

TEST_F(ProfilerBindingsTest, GlobalMetadataCarriesTheDataBytes)
{
    std::vector<RecordingListener::Event> events;
    std::mutex mutex;
    RecordingListener listener("metadata", events, mutex);
    manager->RegisterMarkerCallback(listener.Node(), &profiling::g_SessionMetadataMarker);
    const uint8_t id[16] = {1, 2, 3};
    const int32_t data[3] = {7, 8, 9};
    ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().int32, 4, 3);
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      ProfilerCall<EmitMetadataCall>("Internal_EmitGlobalMetaData_Native")(id, 16, 42, data, 3, 4, 0);
                      // A count beyond the script's array is cut to the array.
                      ProfilerCall<EmitArrayMetadataCall>("Internal_EmitGlobalMetaData_Array")(
                          id, 16, 43, array.GetBackendPointer(), 10, 4, 0);
                  }),
              "");
    manager->UnregisterMarkerCallback(listener.Node(), &profiling::g_SessionMetadataMarker);
    ASSERT_EQ(events.size(), 4u) << "a begin and an end each";
    ASSERT_EQ(events[0].values.size(), 3u);
    EXPECT_EQ(events[0].values[0].size, 16u);
    EXPECT_EQ(events[0].numbers[1], 42u);
    EXPECT_EQ(events[0].values[2].type, kOxlenProfilerMarkerDataTypeBlob8);
    EXPECT_EQ(events[0].values[2].size, 12u);
    ASSERT_EQ(events[2].values.size(), 3u);
    EXPECT_EQ(events[2].numbers[1], 43u);
    EXPECT_EQ(events[2].values[2].size, 12u);
}

TEST_F(ProfilerBindingsTest, WithoutAProfilerTheProfilerClassAnswersNeutrally)
{
    NoProfilerScope noProfiler;
    ScriptingStringPtr logFile(ManagedString("unchanged"));
    int maxUsedMemory = -1;
    unsigned char binaryLog = 2, supported = 2;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      ProfilerCall<void(ScriptingBackendNativeStringPtrOpaque*)>("set_logFile")(ManagedString("x.raw"));
                      ProfilerCall<void(int)>("set_maxUsedMemory")(1024);
                      ProfilerCall<void(unsigned char)>("set_enableBinaryLog")(1);
                      ProfilerCall<AddFramesCall>("AddFramesFromFile_Internal")(ManagedString("frames.raw"), 1);
                      logFile = ScriptingStringPtr(ProfilerCall<ProfilerStringGetCall>("get_logFile")());
                      maxUsedMemory = ProfilerCall<ProfilerIntGetCall>("get_maxUsedMemory")();
                      binaryLog = ProfilerCall<ProfilerBoolGetCall>("get_enableBinaryLog")();
                      supported = ProfilerCall<ProfilerBoolGetCall>("get_supported")();
                  }),
              "");
    EXPECT_EQ(logFile, nullptr);
    EXPECT_EQ(maxUsedMemory, 0);
    EXPECT_EQ(binaryLog, 0);
    EXPECT_EQ(supported, 0);
    const std::string refusal =
        RunScript([] { ProfilerCall<ProfilerSizeOfCall>("GetRuntimeMemorySizeLong")(nullptr); });
    EXPECT_EQ(refusal.rfind("System.ArgumentNullException", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("o"), std::string::npos);
    int64_t size = 0;
    GameObject* sized = MakeGameObject("Sized", true);
    NatrunObject* object = WrapperOf(sized);
    ASSERT_EQ(RunScript([&] { size = ProfilerCall<ProfilerSizeOfCall>("GetRuntimeMemorySizeLong")(object); }), "");
    EXPECT_EQ(size, sized->GetRuntimeMemorySize());
}

TEST_F(ProfilerBindingsTest, MainThreadMembersAreRefusedElsewhere)
{
    const CallFamily calls = {
        {"Internal_GetName",
         [](NatrunObject*) { UnsafeCall<MarkerNameCall>("Internal_GetName")(&profiling::g_DefaultMarker); }},
        {"StartOperation",
         [](NatrunObject*)
         {
             InternalCall<StartOperationCall>("Oxlen.Profiling.Memory.MemoryProfiler::StartOperation")(
                 0, 0, ManagedString("snapshot.snap"), 0);
         }},
        {"get_supported", [](NatrunObject*) { ProfilerCall<ProfilerBoolGetCall>("get_supported")(); }},
        {"get_logFile", [](NatrunObject*) { ProfilerCall<ProfilerStringGetCall>("get_logFile")(); }},
        {"get_maxUsedMemory", [](NatrunObject*) { ProfilerCall<ProfilerIntGetCall>("get_maxUsedMemory")(); }},
        {"GetRuntimeMemorySizeLong",
         [](NatrunObject*) { ProfilerCall<ProfilerSizeOfCall>("GetRuntimeMemorySizeLong")(nullptr); }},
        {"GetTotalAllocatedMemoryLong",
         [](NatrunObject*) { ProfilerCall<int64_t()>("GetTotalAllocatedMemoryLong")(); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}

TEST_F(ProfilerBindingsTest, AnyThreadMembersRunOffTheMainThread)
{
    Marker* counter = nullptr;
    void* value = CreateCounter("Script.Worker", &counter);
    std::string raised;
    unsigned char enabled = 2;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            raised = RunScript(
                [&]
                {
                    UnsafeCall<MarkerSampleCall>("BeginSample")(counter);
                    UnsafeCall<MarkerSampleCall>("EndSample")(counter);
                    UnsafeCall<CounterFlushCall>("FlushCounterValue")(value);
                    enabled = ProfilerCall<ProfilerBoolGetCall>("get_enabled")();
                    ProfilerCall<void()>("EndSample")();
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(raised, "");
    EXPECT_EQ(enabled, profiler_is_enabled() ? 1 : 0);
}

TEST_F(ProfilerBindingsTest, TheMemoryLimitIsTheProfilersAndSignExtended)
{
    ASSERT_TRUE(profiler_is_available());
    int before = 0, after = 0;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      before = ProfilerCall<ProfilerIntGetCall>("get_maxUsedMemory")();
                      ProfilerCall<void(int)>("set_maxUsedMemory")(1 << 20);
                      after = ProfilerCall<ProfilerIntGetCall>("get_maxUsedMemory")();
                      ProfilerCall<void(int)>("set_maxUsedMemory")(before);
                  }),
              "");
    EXPECT_EQ(after, 1 << 20);
}
} // namespace
