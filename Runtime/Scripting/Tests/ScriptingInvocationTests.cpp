#include <cstring>
#include <string>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
using ScriptingInvocationTest = ScriptingManagerTest;

std::string InvocationResultText(ScriptingObjectPtr result)
{
    return scripting_cpp_string_for(result.ToScriptingString()).c_str();
}

// Game.Point as native code holds it.
struct InvocationPoint
{
    int x;
    int y;
};

TEST(ScriptingArguments, CopiesPointAtTheirOwnValuesAndShareStructsAndOutSlots)
{
    ScriptingArguments source;
    EXPECT_EQ(source.GetCount(), 0);
    InvocationPoint point = {1, 2};
    ScriptingObjectPtr out;
    source.AddInt(45);
    source.AddFloat(342.354F);
    source.AddStruct(&point);
    source.AddOutObject(&out);
    source.AddBoolean(true);

    ScriptingArguments copy(source);
    ScriptingArguments assigned;
    assigned = source;
    source.count = 0;
    source.AddInt(1);
    source.AddFloat(2.0F);
    for (ScriptingArguments* arguments : {&copy, &assigned})
    {
        ASSERT_EQ(arguments->GetCount(), 5);
        EXPECT_EQ(*static_cast<int*>(arguments->arguments[0]), 45);
        EXPECT_EQ(*static_cast<float*>(arguments->arguments[1]), 342.354F);
        EXPECT_EQ(arguments->arguments[0], &arguments->values[0]);
        EXPECT_EQ(arguments->arguments[2], &point);
        EXPECT_EQ(arguments->arguments[3], &out);
        EXPECT_TRUE(arguments->GetBooleanAt(4));
    }
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 5);
}

TEST_F(ScriptingInvocationTest, EveryKindOfArgumentArrivesAsTheMethodTakesIt)
{
    ScriptingInvocation invocation(GameMethod("Probe", "Describe"));
    ScriptingArguments& arguments = invocation.Arguments();
    InvocationPoint point = {3, 4};
    ScriptingArrayPtr numbers = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), 3);
    for (int i = 0; i < 3; ++i)
        *static_cast<int*>(scripting_array_element_ptr(numbers, i, sizeof(int))) = i + 1;
    arguments.AddBoolean(true);
    arguments.AddInt(-7);
    arguments.AddFloat(1.5F);
    arguments.AddDouble(2.25);
    arguments.AddString("text");
    arguments.AddObject(scripting_object_new(GameClass("Probe")));
    arguments.AddStruct(&point);
    arguments.AddArray(numbers);
    arguments.AddEnum(2);
    arguments.AddInt64(-9000000000LL);
    arguments.AddIntPtr(reinterpret_cast<void*>(0x10));
    arguments.AddUInt64(18000000000000000000ULL);
    ASSERT_TRUE(invocation.Check());
    ScriptingExceptionPtr exception;
    EXPECT_EQ(InvocationResultText(invocation.Invoke(&exception)),
              "true -7 1.5 2.25 text Probe (3,4) [1,2,3] 2 -9000000000 0x10 18000000000000000000");
    EXPECT_FALSE(exception.IsSet());
}

TEST_F(ScriptingInvocationTest, AThirteenthArgumentIsRefused)
{
    ScriptingArguments arguments;
    for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
        arguments.AddInt(i);
    LogCapture log;
    log.Expect(LogType_Error, "A managed call takes at most 12 arguments; the argument beyond them is dropped");
    arguments.AddInt(12);
    arguments.AddString("thirteenth");
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(arguments.GetCount(), ScriptingArguments::kMaxArgs);
    EXPECT_EQ(arguments.GetIntAt(11), 11);
}

TEST_F(ScriptingInvocationTest, OutObjectsValueReceiversAndConvertedArguments)
{
    ScriptingObjectPtr filled;
    ScriptingInvocation fill(GameMethod("Probe", "Fill"));
    fill.Arguments().AddOutObject(&filled);
    ScriptingExceptionPtr exception;
    fill.Invoke(&exception);
    EXPECT_EQ(InvocationResultText(filled), "filled");

    InvocationPoint point = {20, 22};
    ScriptingInvocation sum(GameMethod("Point", "Sum"));
    sum.valueTarget = &point;
    EXPECT_EQ(sum.Invoke<int>(&exception), 42);

    ScriptingInvocation add(GameMethod("Probe", "Add"));
    add.Arguments().AddObject(CreateBoxedObjectFromPrimitive(2));
    add.Arguments().AddObject(CreateBoxedObjectFromPrimitive(3));
    EXPECT_EQ(add.Invoke<int>(&exception, true), 5);

    ScriptingInvocation positive(GameMethod("Probe", "IsPositive"));
    positive.Arguments().AddInt(3);
    EXPECT_TRUE(positive.Invoke<bool>(&exception));
}

TEST_F(ScriptingInvocationTest, AThrownExceptionLandsInTheSlotAndIsLoggedUnlessAskedNotTo)
{
    ScriptingInvocation quiet(GameMethod("Probe", "Fail"));
    quiet.logException = false;
    quiet.Arguments().AddString("boom");
    ScriptingExceptionPtr exception;
    {
        LogCapture log;
        EXPECT_FALSE(quiet.Invoke<bool>(&exception));
        EXPECT_TRUE(log.Entries().empty());
    }
    ASSERT_NE(exception.GetBackendPtr(), nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(exception.GetBackendPtr())),
                 "InvalidOperationException");

    ScriptingInvocation logged(GameMethod("Probe", "Fail"));
    logged.Arguments().AddString("logged boom");
    LogCapture log;
    // An exception prints as an error on the console.
    log.Expect(LogType_Error, "logged boom");
    EXPECT_EQ(logged.Invoke(&exception), nullptr);
    EXPECT_EQ(logged.Invoke<int>(&exception), 0);
}

TEST_F(ScriptingInvocationTest, ANullMethodIsReportedAndNotCalled)
{
    ScriptingInvocation missing("Game.dll", "Game", "Probe", "Missing");
    EXPECT_EQ(missing.method, nullptr);
    LogCapture log;
    log.Expect(LogType_Error, "Failed to call function because it was null");
    EXPECT_EQ(missing.InvokeChecked(nullptr), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(ScriptingInvocationTest, ArgumentCountsAreCheckedAndSurplusOnesDropped)
{
    ScriptingInvocation positive(GameClass("Probe"), "IsPositive");
    positive.Arguments().AddInt(1);
    positive.Arguments().AddInt(2);
    positive.Arguments().AddInt(3);
    EXPECT_FALSE(positive.Check());
    positive.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(positive.Arguments().GetCount(), 1);
    EXPECT_TRUE(positive.Check());

    ScriptingInvocation describe(GameMethod("Probe", "Describe"));
    describe.Arguments().AddInt(1);
    describe.Arguments().AddInt(2);
    describe.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(describe.Arguments().GetCount(), 2);
}

TEST_F(ScriptingInvocationTest, ANullStringIsPassedEmpty)
{
    ScriptingArguments arguments;
    arguments.AddString(std::string_view());
    ASSERT_EQ(arguments.kinds[0], ScriptingArguments::kString);
    EXPECT_EQ(scripting_string_length(ScriptingStringPtr(static_cast<NatrunString*>(arguments.arguments[0]))), 0);
}
} // namespace
