#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Modules/Profiler/Tests/ProfilerRuntimeTestSupport.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
using profiling::GetFullyQualifiedMethodName;
using profiling::Marker;
using profiling::ScriptingProfiler;

std::string Name(const core::string& text)
{
    return std::string(text.c_str());
}

// Each test gets a scripting profiler of its own (markers of an earlier registry are not kept) over
// a marker registry that it leaves as it found it.
class ScriptingProfilerTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        if (profiling::GetProfilerManagerPtr() == nullptr)
        {
            profiling::ProfilerManager::Initialize();
            m_OwnsRegistry = true;
        }
        Renew();
    }

    void TearDown() override
    {
        ScriptingProfiler::Shutdown();
        if (m_OwnsRegistry)
            profiling::ProfilerManager::Shutdown();
        ScriptingProfiler::Initialize();
        ScriptingManagerTest::TearDown();
    }

    // A fresh instance that installs the hooks under the engine profiler's present state.
    void Renew()
    {
        ScriptingProfiler::Shutdown();
        ScriptingProfiler::Initialize();
        profiler = profiling::GetScriptingProfiler();
        ASSERT_NE(profiler, nullptr);
        profiler->LookupIgnoreAttributeClass();
        profiler->UpdateRegisteredScriptingEvents();
    }

    // A static method of no parameters; the classes are made in the test's own image, named after it.
    static NatrunMethod* MethodOf(NatrunClass* klass, const char* name)
    {
        return natrunbuild_class_add_method(klass, name, &NoBody,
                                            kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, nullptr, 0,
                                            nullptr, nullptr);
    }
    static NatrunObject* NoBody(const NatrunMethod*, void*, void**) { return nullptr; }

    static std::string TestAssembly()
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".dll";
    }

    ScriptingProfiler* profiler = nullptr;

private:
    bool m_OwnsRegistry = false;
};

TEST(ScriptingProfilerNames, AMethodIsNamedByAssemblyNamespaceClassAndMethod)
{
    EXPECT_EQ(Name(GetFullyQualifiedMethodName("A", "N", "C", "M")), "A.dll!N::C.M()");
    EXPECT_EQ(Name(GetFullyQualifiedMethodName("A.dll", "N", "C", "M")), "A.dll!N::C.M()")
        << "an assembly name that ends in .dll keeps one";
    EXPECT_EQ(Name(GetFullyQualifiedMethodName("A", "", "C", "M")), "A.dll!::C.M()");
    EXPECT_EQ(Name(GetFullyQualifiedMethodName("A", "N", "C", "")), "A.dll!N::C.");
    const std::string longName(40, 'x');
    EXPECT_EQ(Name(GetFullyQualifiedMethodName("Assembly", longName, "Class", "Method")),
              "Assembly.dll!" + longName + "::Class.Method()");
}

TEST_F(ScriptingProfilerTest, AnEngineCallIsNamedOnceWithInvokeAppended)
{
    ScriptingMethodPtr add = GameMethod("Probe", "Add");
    ASSERT_NE(add, nullptr);
    Marker* marker = profiler->GetOrCreateSampler(add, "Add", nullptr, nullptr, ScriptingProfiler::kInvokeFlags);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->name, "Game.dll!Game::Probe.Add() [Invoke]");
    EXPECT_EQ(marker->categoryId, profiling::kProfilerCategoryScripts);
    EXPECT_EQ(profiler->GetOrCreateSampler(add, "Add", nullptr, nullptr, ScriptingProfiler::kInvokeFlags), marker);

    ScriptingMethodPtr positive = GameMethod("Probe", "IsPositive");
    Marker* plain = profiler->GetOrCreateSampler(positive, "IsPositive", nullptr, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->name, "Game.dll!Game::Probe.IsPositive()");
}

TEST_F(ScriptingProfilerTest, AClassWithoutNamespaceKeepsTheSeparators)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "", "Loose", nullptr, kNatrunTypeAttributePublic);
    NatrunMethod* method = MethodOf(klass, "Run");
    Marker* marker = profiler->GetOrCreateSampler(method, "Run", nullptr, nullptr, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(marker->name), TestAssembly() + "!::Loose.Run()");
}

TEST_F(ScriptingProfilerTest, ACoroutineStepIsNamedAfterItsIteratorClass)
{
    NatrunImage* image = TestImage();
    NatrunClass* owner = natrunbuild_class_new(image, "N", "C", nullptr, kNatrunTypeAttributePublic);
    NatrunClass* iterator = natrunbuild_class_new(image, "", "<Fire>x", nullptr, kNatrunTypeAttributePublic);
    NatrunMethod* moveNext = MethodOf(iterator, "MoveNext");
    Marker* marker = profiler->GetOrCreateSampler(moveNext, "MoveNext", owner, moveNext, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(marker->name), TestAssembly() + "!N::C.Fire() [Coroutine: MoveNext]");

    // An iterator class without the angle brackets gives its whole name; the engine's step is an
    // engine call.
    NatrunClass* plainIterator = natrunbuild_class_new(image, "", "Walker", nullptr, kNatrunTypeAttributePublic);
    NatrunMethod* step = MethodOf(plainIterator, "MoveNext");
    Marker* invoked = profiler->GetOrCreateSampler(step, "MoveNext", owner, step, ScriptingProfiler::kInvokeFlags);
    ASSERT_NE(invoked, nullptr);
    EXPECT_EQ(std::string(invoked->name), TestAssembly() + "!N::C.Walker() [Coroutine: MoveNext] [Invoke]");
}

TEST_F(ScriptingProfilerTest, ADeepSampleIsNamedWithTheDeepFlags)
{
    ScriptingMethodPtr add = GameMethod("Probe", "Add");
    Marker* marker = profiler->GetOrCreateSampler(add);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->name, "Game.dll!Game::Probe.Add()");
    EXPECT_TRUE(marker->HasAnyFlag(ScriptingProfiler::kDeepFlags));
    EXPECT_EQ(profiler->GetOrCreateSampler(add), marker);
}

TEST_F(ScriptingProfilerTest, IgnoredMethodsNeverGetADeepSample)
{
    NatrunImage* image = TestImage();
    NatrunClass* klass = natrunbuild_class_new(image, "N", "Worker", nullptr, kNatrunTypeAttributePublic);
    NatrunMethod* wrapper = MethodOf(klass, "runtime_invoke_void");
    NatrunClass* attribute = scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "Oxlen.Profiling",
                                                           "IgnoredByDeepProfilerAttribute");
    ASSERT_NE(attribute, nullptr);
    NatrunMethod* marked = MethodOf(klass, "Quiet");
    natrunbuild_method_add_attribute(marked, attribute);
    NatrunClass* markedClass = natrunbuild_class_new(image, "N", "QuietClass", nullptr, kNatrunTypeAttributePublic);
    natrunbuild_class_add_attribute(markedClass, attribute);
    NatrunMethod* inMarkedClass = MethodOf(markedClass, "Loud");
    ScriptingClassPtr profilerClass = GetCoreScriptingClasses().profiler;
    ASSERT_NE(profilerClass, nullptr);
    ScriptingMethodPtr beginSample = scripting_class_get_method_from_name(profilerClass, "BeginSample", -1);
    ASSERT_NE(beginSample, nullptr);

    for (const NatrunMethod* method :
         {static_cast<const NatrunMethod*>(wrapper), static_cast<const NatrunMethod*>(marked),
          static_cast<const NatrunMethod*>(inMarkedClass), beginSample})
    {
        EXPECT_EQ(profiler->GetOrCreateSampler(method), nullptr) << scripting_method_get_name(method);
        EXPECT_EQ(profiler->GetOrCreateSampler(method), nullptr) << "and on the next lookup too";
    }
    EXPECT_NE(profiler->GetOrCreateSampler(MethodOf(klass, "Busy")), nullptr);
}

TEST_F(ScriptingProfilerTest, ACollectionIsOneGCCollectSample)
{
    MarkerEventRecorder recorder(*ScriptingProfiler::GetGCCollectMarker());
    scripting_gc_collect_unsafe(scripting_gc_maxgeneration());
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events.front().type, kOxlenProfilerMarkerEventTypeBegin);
    EXPECT_EQ(recorder.events.back().type, kOxlenProfilerMarkerEventTypeEnd);
    EXPECT_STREQ(ScriptingProfiler::GetGCCollectMarker()->name, "GC.Collect");
    EXPECT_EQ(ScriptingProfiler::GetGCCollectMarker()->categoryId, profiling::kProfilerCategoryGC);
}

// The engine profiler made by run-time initialisation, or one of the test's own, switched to the
// state the test asks for; the scripting profiler is made again under it, so that it installs the
// hooks the engine profiler asks for.
class ScriptingProfilerRecordingTest : public ScriptingProfilerTest
{
protected:
    void SetUp() override
    {
        ScriptingProfilerTest::SetUp();
        engineProfiler = profiling::Profiler::s_ProfilerInstance.load();
        if (engineProfiler == nullptr)
        {
            profiling::Profiler::Initialize(false, profiling::Profiler::kInitialMaxUsedMemory);
            engineProfiler = profiling::Profiler::s_ProfilerInstance.load();
            m_OwnsProfiler = true;
        }
        ASSERT_NE(engineProfiler, nullptr);
        m_WasEnabled = engineProfiler->IsEnabled();
        Renew();
    }
    void TearDown() override
    {
        if (engineProfiler != nullptr)
        {
            engineProfiler->SetEnabled(m_WasEnabled, false);
            ScriptingProfiler::Shutdown();
            if (m_OwnsProfiler)
                profiling::Profiler::Shutdown();
        }
        ScriptingProfilerTest::TearDown();
    }

    profiling::Profiler* engineProfiler = nullptr;

private:
    bool m_OwnsProfiler = false;
    bool m_WasEnabled = false;
};

TEST_F(ScriptingProfilerRecordingTest, WhileTheEngineProfilerDoesNotRecordEngineCallsAreNotSampled)
{
    engineProfiler->SetEnabled(false, false);
    ASSERT_FALSE(profiler_is_enabled());
    EXPECT_EQ(scripting_invoke_profiler_begin(GameMethod("Probe", "Add"), nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ScriptingProfilerRecordingTest, AnEngineCallIsSampledUnlessDeepProfilingIsOn)
{
    engineProfiler->SetEnabled(true, false);
    ASSERT_TRUE(profiler_is_enabled());
    ScriptingMethodPtr add = GameMethod("Probe", "Add");
    Marker* marker = scripting_invoke_profiler_begin(add, nullptr, nullptr, nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->name, "Game.dll!Game::Probe.Add() [Invoke]");
    profiler_end(marker);

    profiler->SetDeepProfilerEnabled(true);
    EXPECT_EQ(scripting_invoke_profiler_begin(add, nullptr, nullptr, nullptr), nullptr)
        << "the entry hook samples the call instead";
    profiler->SetDeepProfilerEnabled(false);
}

TEST_F(ScriptingProfilerRecordingTest, AnAllocationIsOneGCAllocSampleWithItsSize)
{
    Marker* alloc = profiling::GetProfilerManagerPtr()->GetMarker("GC.Alloc");
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(alloc->categoryId, profiling::kProfilerCategoryMemory);
    MarkerEventRecorder recorder(*alloc);
    ScriptingObjectPtr text = scripting_string_new("sixteen letters!").ToScriptingObject();
    ASSERT_NE(text, nullptr);
    ASSERT_GE(recorder.events.size(), 2u);
    const MarkerEventRecorder::Event& begin = recorder.events[recorder.events.size() - 2];
    EXPECT_EQ(begin.type, kOxlenProfilerMarkerEventTypeBegin);
    ASSERT_EQ(begin.numbers.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(begin.numbers[0]), scripting_object_get_size(text));
    EXPECT_EQ(recorder.events.back().type, kOxlenProfilerMarkerEventTypeEnd);
}

// Collects what the scripting profiler hands a listener.
struct MethodDataListener
{
    static void OnData(ScriptingProfiler::MethodData* data, void* self)
    {
        MethodDataListener* listener = static_cast<MethodDataListener*>(self);
        if (data == nullptr)
        {
            ++listener->dropped;
            listener->names.clear();
            return;
        }
        listener->names.push_back(data->fullName.c_str());
        listener->records.push_back(data);
    }
    bool Has(const std::string& name) const
    {
        for (const std::string& each : names)
        {
            if (each == name)
                return true;
        }
        return false;
    }
    std::vector<std::string> names;
    std::vector<ScriptingProfiler::MethodData*> records;
    int dropped = 0;
};

TEST_F(ScriptingProfilerTest, ListenersReceiveEveryMethodWithCodeAndTheLastToLeaveFreesThem)
{
    MethodDataListener first;
    profiler->RegisterOnStoreMethodJitData(&MethodDataListener::OnData, &first);
    EXPECT_TRUE(first.names.empty()) << "nothing is collected while the data is not wanted";
    profiler->UnRegisterOnStoreMethodJitData(&MethodDataListener::OnData, &first);

    profiler->SetMethodDataEnabled(true);
    MethodDataListener second;
    profiler->RegisterOnStoreMethodJitData(&MethodDataListener::OnData, &second);
    EXPECT_TRUE(second.Has("Game.dll!Game::Probe.Add()"));
    EXPECT_TRUE(second.Has("OxlenEngine.CoreModule.dll!OxlenEngine::Debug.IsLoggingEnabled()"));
    EXPECT_FALSE(second.Has("Game.dll!Game::Probe.")) << "a class has no record of its own";
    for (const ScriptingProfiler::MethodData* record : second.records)
    {
        EXPECT_EQ(record->methodId, 0u);
        EXPECT_EQ(record->reserved, 0u);
        EXPECT_NE(record->codeStart, 0u);
    }

    // A later listener gets the same records, collected once.
    MethodDataListener third;
    profiler->RegisterOnStoreMethodJitData(&MethodDataListener::OnData, &third);
    EXPECT_EQ(third.records, second.records);
    profiler->UnRegisterOnStoreMethodJitData(&MethodDataListener::OnData, &second);
    profiler->UnRegisterOnStoreMethodJitData(&MethodDataListener::OnData, &third);

    // After the last one left, the next listener triggers a new walk.
    MethodDataListener fourth;
    profiler->RegisterOnStoreMethodJitData(&MethodDataListener::OnData, &fourth);
    EXPECT_EQ(fourth.names.size(), second.names.size());
    ScriptingProfiler::Shutdown();
    EXPECT_EQ(fourth.dropped, 1) << "the listener learns that the records went";
    EXPECT_TRUE(fourth.names.empty());
}

TEST_F(ScriptingProfilerTest, AGrowingHeapIsReportedAsGCResize)
{
    Marker* resize = profiling::GetProfilerManagerPtr()->GetMarker("GC.Resize");
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->categoryId, profiling::kProfilerCategoryGC);
    MarkerEventRecorder recorder(*resize);
    // More than the whole heap at once: the collector has to grow it.
    const int64_t heap = scripting_gc_get_heap_size();
    ScriptingArrayPtr big =
        scripting_array_new(GetCommonScriptingClasses().byte, 1, static_cast<uintptr_t>(heap + (8 << 20)));
    ASSERT_NE(big, nullptr);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back().type, kOxlenProfilerMarkerEventTypeSingle);
    ASSERT_EQ(recorder.events.back().numbers.size(), 1u);
    EXPECT_GT(scripting_gc_get_heap_size(), heap);
}

TEST_F(ScriptingProfilerTest, DeepProfilingSwitchesWhileCollectionsStayReported)
{
    // Entry and exit stay off while the engine profiler does not record.
    profiler->SetDeepProfilerEnabled(true);
    EXPECT_FALSE(profiler->IsDeepProfilingSupported());
    EXPECT_TRUE(profiler->IsDeepProfilingEnabled());
    profiler->SetDeepProfilerEnabled(false);
    EXPECT_FALSE(profiler->IsDeepProfilingEnabled());
    MarkerEventRecorder recorder(*ScriptingProfiler::GetGCCollectMarker());
    scripting_gc_collect_unsafe(0);
    EXPECT_FALSE(recorder.events.empty());
}
} // namespace

namespace
{
// A capture stream of the engine profiler while the managed runtime runs.
TEST_F(ScriptingProfilerTest, ACaptureStreamAnnouncesEveryManagedMethodWithCode)
{
    UnthreadedDispatch dispatch;
    MemoryDispatchStream* stream =
        new MemoryDispatchStream(nullptr, profiling::GetProfilerManagerPtr(), &dispatch.dispatcher);
    profiling::PerThreadProfiler* thread = new profiling::PerThreadProfiler(&dispatch.dispatcher, kMemProfiler);
    thread->SetDisabled(false);
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    thread->EmitSample(profiling::proto::kMessageBeginSample, 1, 1);
    thread->EmitSample(profiling::proto::kMessageEndSample, 1, 2);
    thread->Flush();
    dispatch.dispatcher.Update();

    const capture::Capture capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error;
    const std::vector<capture::Message> methods =
        capture.Of(profiling::proto::BlockHeader::kGlobalThreadId, profiling::proto::kMessageMethodJitInfo);
    bool found = false;
    for (const capture::Message& method : methods)
    {
        if (method.name == "OxlenEngine.CoreModule.dll!OxlenEngine::Debug.IsLoggingEnabled()")
        {
            found = true;
            EXPECT_NE(method.codeStart, 0u);
            EXPECT_EQ(method.methodId, 0u);
            EXPECT_TRUE(method.sourceFile.empty());
        }
    }
    EXPECT_TRUE(found) << methods.size() << " methods announced";

    // Nothing more is announced for methods already written.
    const size_t before = stream->Bytes().size();
    thread->EmitSample(profiling::proto::kMessageBeginSample, 1, 3);
    thread->EmitSample(profiling::proto::kMessageEndSample, 1, 4);
    thread->Flush();
    dispatch.dispatcher.Update();
    const capture::Capture tail =
        capture::Read(stream->Bytes().substr(0, sizeof(profiling::proto::Header)) + stream->Bytes().substr(before));
    ASSERT_TRUE(tail.ok()) << tail.error;
    EXPECT_TRUE(
        tail.Of(profiling::proto::BlockHeader::kGlobalThreadId, profiling::proto::kMessageMethodJitInfo).empty());

    // The stream outliving the scripting profiler forgets what it was told.
    ScriptingProfiler::Shutdown();
    delete thread;
    dispatch.dispatcher.Update();
    dispatch.dispatcher.RemoveDispatchStream(stream, 0);
    delete stream;
}
} // namespace
