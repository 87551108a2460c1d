#include <set>
#include <string>

#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
using NatrunStubAssembliesTest = ScriptTestsTest;

// "Namespace.Outer/Inner" of a class.
std::string StubTestClassName(ScriptingClassPtr klass)
{
    std::string path = scripting_class_get_name(klass);
    while (ScriptingClassPtr outer = scripting_class_get_declaring_type(klass))
    {
        path = std::string(scripting_class_get_name(outer)) + "/" + path;
        klass = outer;
    }
    return std::string(scripting_class_get_namespace(klass)) + "." + path;
}

int CountMethods(ScriptingClassPtr klass, const char* name)
{
    std::vector<ScriptingMethodPtr> methods;
    scripting_class_get_methods(klass, methods);
    int count = 0;
    for (ScriptingMethodPtr method : methods)
        count += std::string(scripting_method_get_name(method)) == name ? 1 : 0;
    return count;
}

TEST_F(NatrunStubAssembliesTest, EveryEngineClassExistsOnceWithItsHandWrittenDefinition)
{
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        ScriptingImagePtr image = manager->GetImage(i);
        ASSERT_NE(image, nullptr) << manager->GetAssemblyName(i).c_str();
        std::set<std::string> names;
        for (size_t c = 0; c < scripting_image_get_class_count(image); ++c)
        {
            const std::string name = StubTestClassName(scripting_image_get_class(image, c));
            EXPECT_TRUE(names.insert(name).second) << name << " in " << manager->GetAssemblyName(i).c_str();
        }
    }
    // Classes and methods written by hand are kept, and the tables add no second method of a name.
    ScriptingClassPtr gradient = CoreClass("Gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_NE(scripting_class_get_field_from_name(gradient, "m_Ptr"), nullptr);
    EXPECT_EQ(CountMethods(CoreClass("Debug"), "CallOverridenDebugHandler"), 1);
    EXPECT_EQ(CountMethods(CoreClass("Debug"), "IsLoggingEnabled"), 1);
    EXPECT_NE(scripting_class_get_field_from_name(CoreClass("Object"), "m_CachedPtr"), nullptr);
}

TEST_F(NatrunStubAssembliesTest, MethodsWhoseAnswerMattersHaveRealBodies)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    for (ScriptingMethodPtr method : {core.debugIsLoggingEnabled, core.applicationInternal_ApplicationWantsToQuit})
    {
        ScriptingInvocation invocation(method);
        ScriptingExceptionPtr exception;
        EXPECT_TRUE(invocation.Invoke<bool>(&exception)) << scripting_method_get_name(method);
    }
    ScriptingInvocation handler(core.debugCallOverridenDebugHandler);
    handler.Arguments().AddObject(ScriptingObjectPtr());
    handler.Arguments().AddObject(ScriptingObjectPtr());
    ScriptingExceptionPtr exception;
    EXPECT_FALSE(handler.Invoke<bool>(&exception));
    // Everything else answers neutrally.
    ScriptingInvocation neutral(core.applicationInvokeFocusChanged);
    neutral.Arguments().AddBoolean(true);
    neutral.Invoke<void>(&exception);
    EXPECT_EQ(exception.GetException(), nullptr);
}

TEST_F(NatrunStubAssembliesTest, CoroutineStepsMoveTheEnumeratorAndCallMembersByName)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingObjectPtr countdown = scripting_object_new(TestClass("Countdown"));
    for (bool expected : {true, true, false})
    {
        bool moved = !expected;
        ScriptingInvocation step(core.setupCoroutineInvokeMoveNext);
        step.Arguments().AddObject(countdown);
        step.Arguments().AddIntPtr(&moved);
        ScriptingExceptionPtr exception;
        step.Invoke<void>(&exception);
        EXPECT_EQ(exception.GetException(), nullptr) << DescribeManagedException(exception);
        EXPECT_EQ(moved, expected);
    }

    ScriptingObjectPtr target = scripting_object_new(TestClass("Target"));
    ScriptingInvocation member(core.setupCoroutineInvokeMember);
    member.Arguments().AddObject(target);
    member.Arguments().AddString("Instance");
    member.Arguments().AddObject(ScriptingObjectPtr());
    ScriptingExceptionPtr exception;
    member.Invoke(&exception);
    EXPECT_EQ(TakeRecord(), "instance Target");

    ScriptingInvocation missing(core.setupCoroutineInvokeMember);
    missing.logException = false;
    missing.Arguments().AddObject(target);
    missing.Arguments().AddString("Missing");
    missing.Arguments().AddObject(ScriptingObjectPtr());
    missing.Invoke(&exception);
    EXPECT_NE(DescribeManagedException(exception).find("Method 'Missing' not found."), std::string::npos);
}
} // namespace
