#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/ScriptMethodInvocation.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"

class Collision;
struct MonoObject;

namespace
{
using MessageTestOptions = MessageIdentifier::Options;
constexpr MessageTestOptions kMessageTestToScripts = MessageIdentifier::kMessageToScripts;
constexpr MessageTestOptions kMessageTestWhenEnabled = MessageIdentifier::kMessageOnlyWhenEnabled;
constexpr MessageTestOptions kMessageTestInMask = MessageIdentifier::kMessageOptimized;

// The messages of the tests, with the options of the engine's own.
const MessageIdentifier kMessageCollisionEnter("OnCollisionEnter", kMessageTestToScripts | kMessageTestInMask,
                                               TypeOf<Collision>());
const MessageIdentifier kMessageWillRenderObject("OnWillRenderObject",
                                                 kMessageTestToScripts | kMessageTestWhenEnabled | kMessageTestInMask);
const MessageIdentifier kMessageAnimatorIK("OnAnimatorIK",
                                           kMessageTestToScripts | kMessageTestWhenEnabled | kMessageTestInMask,
                                           TypeOf<int>());
const MessageIdentifier kMessageJointBreak("OnJointBreak", kMessageTestToScripts, TypeOf<float>());
const MessageIdentifier kMessageApplicationPause("OnApplicationPause", kMessageTestToScripts, TypeOf<bool>());
const MessageIdentifier kMessageApplicationFocus("OnApplicationFocus", kMessageTestToScripts, TypeOf<bool>());
const MessageIdentifier kMessageControllerColliderHit("OnControllerColliderHit", kMessageTestToScripts,
                                                      TypeOf<MonoObject>());
const MessageIdentifier kMessageBecameVisible("OnBecameVisible", kMessageTestToScripts);

class DuviZaderadirMessageTest : public ScriptComponentTest
{
protected:
    void Send(DuviZaderadir& behaviour, const MessageIdentifier& message, MessageData data = MessageData())
    {
        DuviZaderadir::HandleNotifications(&behaviour, message.messageID, data);
    }
    static ScriptingObjectPtr NewRoutine() { return scripting_object_new(ScriptClass("ScriptTests", "Routine")); }
    template <typename T>
    static ScriptingObjectPtr Boxed(ScriptingClassPtr klass, T value)
    {
        return scripting_value_box(klass, &value);
    }
};

TEST_F(DuviZaderadirMessageTest, DisabledComponentsGetOnlyTheMessagesThatAllowIt)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Messages");
    MessageData collision;
    collision.SetData(NewRoutine().GetBackendPointer(), TypeOf<Collision>());
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        behaviour->SetEnabled(enabled);
        Send(*behaviour, kMessageCollisionEnter, collision);
        Send(*behaviour, kMessageWillRenderObject);
        EXPECT_EQ(TakeEvents(), enabled ? "OnCollisionEnter(Routine) OnWillRenderObject" : "OnCollisionEnter(Routine)");
    }
}

TEST_F(DuviZaderadirMessageTest, MessageValuesArriveAsTheirParameters)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Messages");
    MessageData data;
    data.SetData(3, TypeOf<int>());
    Send(*behaviour, kMessageAnimatorIK, data);
    data.SetData(2.5f, TypeOf<float>());
    Send(*behaviour, kMessageJointBreak, data);
    data.SetData(true, TypeOf<bool>());
    Send(*behaviour, kMessageApplicationPause, data);
    // Declared without the parameter its message carries.
    Send(*behaviour, kMessageApplicationFocus, data);
    EXPECT_EQ(TakeEvents(), "OnAnimatorIK(3) OnJointBreak(2.5) OnApplicationPause(true) OnApplicationFocus");
}

TEST_F(DuviZaderadirMessageTest, AManagedValueOfTheWrongClassIsNotDelivered)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Messages");
    MessageData data;
    data.type = TypeOf<MonoObject>();
    data.scriptingObject = NewRoutine();
    Send(*behaviour, kMessageControllerColliderHit, data);
    EXPECT_EQ(TakeEvents(), "OnControllerColliderHit(Routine)");
    LogCapture log;
    log.Expect(
        LogType_Error,
        "OnControllerColliderHit couldn't be called because the expected parameter Routine doesn't match String.");
    data.scriptingObject =
        ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(scripting_string_new("text", 4).GetBackendPointer()));
    Send(*behaviour, kMessageControllerColliderHit, data);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DuviZaderadirMessageTest, AMessageReturningAnEnumeratorStartsACoroutine)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Messages");
    Send(*behaviour, kMessageBecameVisible);
    EXPECT_EQ(TakeEvents(), "Counted 0");
    EXPECT_FALSE(behaviour->GetActiveCoroutines().empty());
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "Counted 1 Counted done");
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(DuviZaderadirMessageTest, TheSupportedMaskHasTheHandledMaskMessages)
{
    DuviZaderadir* messages = AddScript(*MakeGameObject("Player", true), "Messages");
    DuviZaderadir* life = AddScript(*MakeGameObject("Other", true), "Life");
    uint32_t expected = 0;
    for (const MessageIdentifier* message : {&kMessageCollisionEnter, &kMessageWillRenderObject, &kMessageAnimatorIK})
    {
        ASSERT_LT(message->messageID, MessageIdentifier::GetOptimizedMessageCount());
        expected |= 1u << (message->messageID % 32);
    }
    EXPECT_EQ(messages->CalculateSupportedMessages(), expected);
    EXPECT_EQ(life->CalculateSupportedMessages(), 0u);
    MessageData none;
    EXPECT_TRUE(DuviZaderadir::CanHandleNotifications(messages, kMessageJointBreak.messageID, none));
    EXPECT_FALSE(DuviZaderadir::CanHandleNotifications(life, kMessageJointBreak.messageID, none));
}

TEST(SaturatingDoubleToInt, TruncatesTowardZeroAndSaturates)
{
    struct Case
    {
        double value;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2.7, 2},
        {-2.7, -2},
        {0.0, 0},
        {-0.9, 0},
        {2147483647.9, 2147483647},
        {1e12, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {-1e12, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {nan, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaturatingDoubleToInt(c.value), c.expected) << c.value;
}

TEST_F(DuviZaderadirMessageTest, CheckedCallsPassArgumentsTheParameterTakes)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Checked");
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    struct Case
    {
        const char* method;
        std::function<ScriptingObjectPtr()> argument;
        const char* events;
    };
    const Case cases[] = {
        {"TakeInt", [&] { return Boxed(common.floatDouble, 2.7); }, "TakeInt(2)"},
        {"TakeInt", [&] { return Boxed(common.floatDouble, -2.7); }, "TakeInt(-2)"},
        {"TakeInt", [&] { return Boxed(common.floatDouble, 1e12); }, "TakeInt(2147483647)"},
        {"TakeInt", [&] { return Boxed(common.floatDouble, std::nan("")); }, "TakeInt(0)"},
        {"TakeInt", [&] { return Boxed(common.floatSingle, 3.9f); }, "TakeInt(3)"},
        {"TakeInt", [&] { return Boxed(common.int32, 5); }, "TakeInt(5)"},
        {"TakeFloat", [&] { return Boxed(common.floatDouble, 1.5); }, "TakeFloat(1.5)"},
        {"TakeFloat", [&] { return Boxed(common.int32, 4); }, "TakeFloat(4)"},
        {"TakeDouble", [&] { return Boxed(common.floatSingle, 0.25f); }, "TakeDouble(0.25)"},
        {"TakeDouble", [&] { return Boxed(common.int32, 3); }, "TakeDouble(3)"},
        {"TakeBool", [&] { return Boxed(common.boolean, true); }, "TakeBool(true)"},
        {"TakeString",
         [] {
             return ScriptingObjectPtr(
                 reinterpret_cast<NatrunObject*>(scripting_string_new("hi", 2).GetBackendPointer()));
         },
         "TakeString(hi)"},
        {"TakeObject", [&] { return Boxed(common.int32, 1); }, "TakeObject(Int32)"},
        {"TakeRoutine", [] { return NewRoutine(); }, "TakeRoutine(Routine)"},
        // A method without parameters ignores the argument.
        {"TakeNothing", [&] { return Boxed(common.int32, 1); }, "TakeNothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        ScriptingMethodPtr method =
            scripting_class_get_method_from_name(ScriptClass("ScriptTests", "Checked"), c.method, -1);
        ScriptingExceptionPtr exception;
        behaviour->InvokeMethodOrCoroutineChecked(method, c.argument(), &exception);
        EXPECT_FALSE(exception.IsSet());
        EXPECT_EQ(TakeEvents(), c.events);
    }
}

TEST_F(DuviZaderadirMessageTest, AnArgumentThatDoesNotFitGoesThroughInvokeMember)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Checked");
    CoreScriptingClasses& core = *GetCoreScriptingClassesPtr();
    const ScriptingMethodPtr saved = core.setupCoroutineInvokeMember;
    core.setupCoroutineInvokeMember = ProbeMethod("Member");
    ScriptingExceptionPtr exception;
    behaviour->InvokeMethodOrCoroutineChecked(
        scripting_class_get_method_from_name(ScriptClass("ScriptTests", "Checked"), "TakeRoutine", -1),
        ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(scripting_string_new("text", 4).GetBackendPointer())),
        &exception);
    core.setupCoroutineInvokeMember = saved;
    EXPECT_EQ(TakeEvents(), "member Checked TakeRoutine String");
}

TEST_F(DuviZaderadirMessageTest, CheckedCallsRefuseParametersTheyCannotFill)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Checked");
    const ScriptingObjectPtr one = Boxed(GetCommonScriptingClasses().int32, 1);
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* sentence;
    };
    const Case cases[] = {
        {"TakeInt", ScriptingObjectPtr(), "Calling function TakeInt with no parameters but the function requires 1."},
        {"TakeTwo", one, "Calling function TakeTwo with 1 parameter but the function requires 2."},
        {"TakeIn", one, "Calling function TakeIn with 'in' parameter is not supported."},
        {"TakeOut", one, "Calling function TakeOut with 'out' parameter is not supported."},
        {"TakeRef", one, "Calling function TakeRef with 'ref' parameter is not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        LogCapture log;
        log.Expect(LogType_Error,
                   std::string("Failed to call function ") + c.method + " of class Checked\n" + c.sentence);
        ScriptingExceptionPtr exception;
        EXPECT_EQ(behaviour->InvokeMethodOrCoroutineChecked(
                      scripting_class_get_method_from_name(ScriptClass("ScriptTests", "Checked"), c.method, -1),
                      c.argument, &exception),
                  nullptr);
        EXPECT_EQ(TakeEvents(), "");
    }
}
} // namespace
