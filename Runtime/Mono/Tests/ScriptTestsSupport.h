#pragma once
// Shared by the tests that load "ScriptTests.dll" (Tests/Fixtures/ScriptTestsAssembly.cpp): the
// managed-code manager woken up from a data folder whose assembly list names the engine's
// assemblies and the test assembly, and the helpers that reach the test classes and the probe's
// record of its last call.
#include <string>

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

class ScriptTestsTest : public ScriptingManagerTest
{
protected:
    static ScriptingClassPtr TestClass(const char* name)
    {
        return scripting_class_from_fullname("ScriptTests.dll", "ScriptTests", name);
    }
    static ScriptingMethodPtr ProbeMethod(const char* name)
    {
        return scripting_class_get_method_from_name(TestClass("Probe"), name, -1);
    }
    // What the last probe method recorded of its call; the probe forgets it.
    static std::string TakeRecord()
    {
        ScriptingInvocation invocation(ProbeMethod("TakeRecord"));
        ScriptingExceptionPtr exception;
        ScriptingStringPtr record = invocation.Invoke<ScriptingStringPtr>(&exception);
        return scripting_cpp_string_for(record).c_str();
    }
    // A managed exception thrown by the probe with that message.
    static ScriptingExceptionPtr ProbeException()
    {
        ScriptingInvocation invocation(ProbeMethod("Throwing"));
        invocation.logException = false;
        ScriptingExceptionPtr exception;
        invocation.Invoke<bool>(&exception);
        return exception;
    }
};
