#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An operation that completes when the test says so.
class CoroutineTestOperation final : public AsyncOperation
{
public:
    CoroutineTestOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

class CoroutineTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        host = AddScript(*MakeGameObject("Host", true), "Starter");
        TakeEvents();
    }

    static void SetInt(ScriptingObjectPtr object, const char* name, int value)
    {
        ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
        std::memcpy(reinterpret_cast<char*>(object.GetBackendPointer()) + scripting_field_get_offset(field), &value,
                    sizeof(value));
    }
    static void SetReference(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
    {
        ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
        scripting_gc_wbarrier_set_field(object,
                                        reinterpret_cast<void**>(reinterpret_cast<char*>(object.GetBackendPointer()) +
                                                                 scripting_field_get_offset(field)),
                                        value);
    }
    static ScriptingObjectPtr String(const char* text)
    {
        return ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(
            scripting_string_new(text, static_cast<unsigned>(std::strlen(text))).GetBackendPointer()));
    }
    // A ScriptTests.Routine: `count` steps recording "<label> <step>", step n yielding yields[n].
    static ScriptingObjectPtr Routine(const char* label, int count,
                                      std::initializer_list<ScriptingObjectPtr> yields = {}, int throwAt = 0)
    {
        ScriptingObjectPtr routine = scripting_object_new(ScriptClass("ScriptTests", "Routine"));
        SetReference(routine, "label", String(label));
        SetInt(routine, "count", count);
        SetInt(routine, "throwAt", throwAt);
        const ScriptingClassPtr object = GetCommonScriptingClasses().systemObject;
        ScriptingArrayPtr array = scripting_array_new(object, sizeof(void*), yields.size());
        int index = 0;
        for (ScriptingObjectPtr value : yields)
            scripting_gc_wbarrier_set_field(
                ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(array.GetBackendPointer())),
                static_cast<void**>(scripting_array_element_ptr(array, index++, sizeof(void*))), value);
        SetReference(routine, "yields", ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(array.GetBackendPointer())));
        return routine;
    }
    static ScriptingObjectPtr WaitForSeconds(float seconds)
    {
        ScriptingObjectPtr wait = scripting_object_new(GetCoreScriptingClasses().waitForSeconds);
        std::memcpy(reinterpret_cast<char*>(wait.GetBackendPointer()) + scripting_object_header_size(), &seconds,
                    sizeof(seconds));
        return wait;
    }
    Coroutine* Start(ScriptingObjectPtr enumerator)
    {
        Coroutine* running = nullptr;
        Coroutine::TryCreateAndRun(*host, enumerator, nullptr, &running);
        return running;
    }
    // The handle a script would hold, and its release as the collector's finalizer does it.
    static ScriptingObjectPtr Wrap(Coroutine* record) { return Coroutine::CreateManagedWrapper(record); }
    static void ReleaseWrapper(Coroutine* record) { Coroutine::CleanupCoroutineGC(record); }

    DuviZaderadir* host = nullptr;
};

TEST_F(CoroutineTest, ACoroutineThatYieldsNothingEndsInsideItsStart)
{
    EXPECT_EQ(host->StartCoroutine("Immediate", ScriptingObjectPtr()), nullptr);
    EXPECT_EQ(TakeEvents(), "Immediate done");
    EXPECT_TRUE(host->GetActiveCoroutines().empty());
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, ANullYieldResumesOncePerFrame)
{
    EXPECT_NE(host->StartCoroutine("Counted", ScriptingObjectPtr()), nullptr);
    EXPECT_EQ(TakeEvents(), "Counted 0");
    // Started outside the frame's passes: the same frame's later points do not run it twice.
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "Counted 1");
    RunFrame(2.0);
    EXPECT_EQ(TakeEvents(), "Counted done");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, StartingByNameCallsMethodsThatAreNoCoroutinesOnceAndPassesTheArgument)
{
    EXPECT_EQ(host->StartCoroutine("Plain", ScriptingObjectPtr()), nullptr);
    EXPECT_EQ(TakeEvents(), "Plain");
    int two = 2;
    EXPECT_NE(host->StartCoroutine("WithArgument", scripting_value_box(GetCommonScriptingClasses().int32, &two)),
              nullptr);
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "WithArgument 0 WithArgument 1 WithArgument done");
}

TEST_F(CoroutineTest, EachYieldInstructionResumesAtItsPoint)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    Start(Routine("R", 3,
                  {scripting_object_new(core.waitForFixedUpdate), scripting_object_new(core.waitForEndOfFrame),
                   WaitForSeconds(1.5f)}));
    EXPECT_EQ(TakeEvents(), "R 0");
    TheScriptComponentClock().frame = 1;
    delayedCalls->Update(DelayedCallManager::kCallInFrame);
    EXPECT_EQ(TakeEvents(), "");
    delayedCalls->Update(DelayedCallManager::kCallInFixedStep);
    EXPECT_EQ(TakeEvents(), "R 1");
    delayedCalls->Update(DelayedCallManager::kCallInFixedStep);
    EXPECT_EQ(TakeEvents(), "");
    delayedCalls->Update(DelayedCallManager::kCallAtEndOfFrame);
    EXPECT_EQ(TakeEvents(), "R 2");
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "");
    RunFrame(1.5);
    EXPECT_EQ(TakeEvents(), "R done");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, StoppingAWaiterEndsTheNestedEnumeratorToo)
{
    ScriptingObjectPtr outer = Routine("Outer", 2, {Routine("Inner", 3)});
    Coroutine* record = Start(outer);
    EXPECT_EQ(TakeEvents(), "Outer 0 Inner 0");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 2);
    host->StopCoroutineFromEnumeratorManaged(outer);
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, ANestedEnumeratorResumesItsWaiterWhenItEnds)
{
    Start(Routine("Outer", 2, {Routine("Inner", 1)}));
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "Outer 0 Inner 0 Inner done Outer 1");
    RunFrame(2.0);
    EXPECT_EQ(TakeEvents(), "Outer done");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, StoppingTheCoroutineWaitedForReleasesTheWaiter)
{
    Coroutine* first = Start(Routine("A", 3));
    ScriptingObjectPtr handle = Wrap(first);
    Start(Routine("B", 2, {handle}));
    EXPECT_EQ(TakeEvents(), "A 0 B 0");
    host->StopCoroutineManaged(first);
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 1);
    ReleaseWrapper(first);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesAtOnce)
{
    Coroutine* first = Start(Routine("A", 1));
    ScriptingObjectPtr handle = Wrap(first);
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "A 0 A done");
    EXPECT_TRUE(first->IsDoneRunning());
    Start(Routine("B", 2, {handle}));
    EXPECT_EQ(TakeEvents(), "B 0 B 1");
    RunFrame(2.0);
    EXPECT_EQ(TakeEvents(), "B done");
    ReleaseWrapper(first);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, OnlyOneCoroutineCanWaitForAnother)
{
    Coroutine* first = Start(Routine("A", 2));
    ScriptingObjectPtr handle = Wrap(first);
    Start(Routine("B", 2, {handle}));
    LogCapture log;
    Start(Routine("C", 2, {handle}));
    EXPECT_EQ(log.Texts(LogType_Log),
              std::vector<std::string>{"Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                       "coroutine can wait for another coroutine!\n"});
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "A 0 B 0 C 0 A 1 A done B 1 B done");
    ReleaseWrapper(first);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, AnOperationYieldedTwiceResumesTheSecondNextFrame)
{
    auto* operation = OXLEN_NEW(CoroutineTestOperation, kMemDefault)();
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, GetCoreScriptingClasses().asyncOperation);
    Start(Routine("B", 2, {managed}));
    {
        LogCapture log;
        log.Expect(LogType_Error, "This asynchronous operation is already being yielded from another coroutine. An "
                                  "asynchronous operation can only be yielded once.");
        Start(Routine("C", 2, {managed}));
    }
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "B 0 C 0 C 1");
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(TakeEvents(), "B 1");
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "C done B done");
    ReleaseAsyncOperationFromScripts(operation);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, AStoppedCoroutineWaitingForAnOperationEndsWhenItCompletes)
{
    auto* operation = OXLEN_NEW(CoroutineTestOperation, kMemDefault)();
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, GetCoreScriptingClasses().asyncOperation);
    Start(Routine("W", 2, {managed}));
    host->StopAllCoroutines();
    // The operation's callback holds the last reference; it never resumes the coroutine.
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 1);
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(TakeEvents(), "W 0");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    ReleaseAsyncOperationFromScripts(operation);
}

TEST_F(CoroutineTest, StopCoroutineByNameEndsTheCoroutinesOfThatName)
{
    host->StartCoroutine("Counted", ScriptingObjectPtr());
    host->StartCoroutine("Counted", ScriptingObjectPtr());
    host->StartCoroutine("WithArgument",
                         []
                         {
                             static int three = 3;
                             return scripting_value_box(GetCommonScriptingClasses().int32, &three);
                         }());
    TakeEvents();
    host->StopCoroutine("Counted");
    RunFrame(1.0);
    EXPECT_EQ(TakeEvents(), "WithArgument 1");
    host->StopAllCoroutines();
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, YieldObjectsKeepWhatTheEngineReadsInTheirFirstField)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    struct Case
    {
        ScriptingClassPtr klass;
        const char* field;
    };
    // The operation's pointer was dropped once its subclass had fixed the layout.
    const Case cases[] = {
        {core.waitForSeconds, "m_Seconds"}, {core.coroutine, "m_Ptr"}, {core.asyncOperation, "m_Ptr"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        ScriptingFieldPtr field = scripting_class_get_field_from_name(c.klass, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(scripting_field_get_offset(field), scripting_object_header_size());
        EXPECT_GE(scripting_class_instance_size(c.klass), scripting_object_header_size() + sizeof(void*) / 2);
    }
}

TEST_F(CoroutineTest, WaitForSecondsReportsNaN)
{
    LogCapture log;
    log.Expect(LogType_Error,
               "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
    Start(Routine("R", 1, {WaitForSeconds(std::numeric_limits<float>::quiet_NaN())}));
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "R 0");
    host->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, AWaiterWhoseNestedEnumeratorFailsToStartEnds)
{
    LogCapture log;
    log.Expect(LogType_Error, "step failed");
    Start(Routine("Outer", 2, {Routine("Inner", 2, {}, 1)}));
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "Outer 0");
    // It is never resumed, and nothing keeps it.
    EXPECT_TRUE(host->GetActiveCoroutines().empty());
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, AThrowingStepEndsTheCoroutine)
{
    LogCapture log;
    log.Expect(LogType_Error, "step failed");
    Start(Routine("R", 3, {}, 2));
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "R 0");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, StartsThatCannotHappenAreReported)
{
    DuviZaderadir* inactive = AddScript(*MakeGameObject("Sleeper", false), "Starter");
    struct Case
    {
        const char* name;
        std::function<void()> start;
        LogType type;
        const char* text;
    };
    int one = 1;
    const Case cases[] = {
        {"by name on an inactive game object", [&] { inactive->StartCoroutine("Counted", ScriptingObjectPtr()); },
         LogType_Error, "Coroutine 'Counted' couldn't be started because the the game object 'Sleeper' is inactive!"},
        {"by enumerator on an inactive game object", [&] { inactive->StartCoroutineManaged2(Routine("R", 1)); },
         LogType_Error, "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"},
        {"a missing method", [&] { host->StartCoroutine("Missing", ScriptingObjectPtr()); }, LogType_Error,
         "Coroutine 'Missing' couldn't be started!"},
        {"no enumerator",
         [&] { host->StartCoroutineManaged2(scripting_value_box(GetCommonScriptingClasses().int32, &one)); },
         LogType_Log, "Coroutine couldn't be started!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        log.Expect(c.type, c.text);
        c.start();
        EXPECT_EQ(log.Texts(c.type), std::vector<std::string>{std::string(c.text) + "\n"});
    }
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(CoroutineTest, MisdirectedResumptionsAndEarlyReleasesAreReported)
{
    Coroutine* record = Start(Routine("R", 3));
    GameObject* other = MakeGameObject("Other", true);
    {
        LogCapture log;
        log.Expect(LogType_Error, "Coroutine continue failure");
        EXPECT_EQ(Coroutine::ContinueCoroutine(other, record), 1);
    }
    Wrap(record); // a wrapper the script side would hold
    {
        LogCapture log;
        log.Expect(LogType_Error, "coroutine->IsInList()");
        ReleaseWrapper(record);
    }
    // The coroutine goes on and frees itself when it ends.
    RunFrames(3);
    EXPECT_EQ(TakeEvents(), "R 0 R 1 R 2 R done");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}
} // namespace
