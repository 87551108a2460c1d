#pragma once
// One call from native code into a managed method: the arguments, the method, what it is called on
// and how a managed exception is handled. It lands in the caller's exception slot and, unless the
// caller clears logException, is logged through the script-exception log. The call runs under a
// profiler sample when the scripting profiler is on. Lives on the caller's stack.
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

class ScriptingInvocation
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method);
    // The first method of the name, any parameter count, on the object's class or its parents.
    ScriptingInvocation(ScriptingObjectPtr target, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // Null method when the class or the method is missing.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

    ScriptingArguments& Arguments() { return m_Arguments; }

    // The slot must not be null; it is overwritten. Plain Invoke expects a method.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // void, bool, int, ScriptingObjectPtr, ScriptingArrayPtr, ScriptingStringPtr; false and 0 after
    // an exception.
    template <typename T>
    T Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);

    // Logs "Failed to call function because it was null" without a method; otherwise whether the
    // argument count matches, silently.
    bool Check() const;
    // Null without calling when Check fails; the slot may be null.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception);
    void AdjustArgumentsToMatchMethod() { m_Arguments.AdjustArgumentsToMatchMethod(method); }

    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr object;
    // The receiver of a value type's instance method when object is null.
    void* valueTarget = nullptr;
    // The engine object a logged exception is attributed to.
    int objectInstanceIDContextForException = 0;
    ScriptingClassPtr classContextForProfiler = nullptr;
    ScriptingMethodPtr methodContextForProfiler = nullptr;
    bool logException = true;

private:
    ScriptingArguments m_Arguments;
};

template <>
void ScriptingInvocation::Invoke<void>(ScriptingExceptionPtr* exception, bool convertArguments);
template <>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception, bool convertArguments);
template <>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exception, bool convertArguments);
template <>
ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exception,
                                                                   bool convertArguments);
template <>
ScriptingArrayPtr ScriptingInvocation::Invoke<ScriptingArrayPtr>(ScriptingExceptionPtr* exception,
                                                                 bool convertArguments);
template <>
ScriptingStringPtr ScriptingInvocation::Invoke<ScriptingStringPtr>(ScriptingExceptionPtr* exception,
                                                                   bool convertArguments);
