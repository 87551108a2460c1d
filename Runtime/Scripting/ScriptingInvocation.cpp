#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingProfiler.h"

namespace
{
// Ends the call's sample, also when the call unwinds.
class ScriptingInvokeProfilerAuto
{
public:
    explicit ScriptingInvokeProfilerAuto(profiling::Marker* marker) : m_Marker(marker) {}
    ~ScriptingInvokeProfilerAuto()
    {
        if (m_Marker != nullptr)
            profiler_end(m_Marker);
    }
    ScriptingInvokeProfilerAuto(const ScriptingInvokeProfilerAuto&) = delete;
    ScriptingInvokeProfilerAuto& operator=(const ScriptingInvokeProfilerAuto&) = delete;

private:
    profiling::Marker* m_Marker;
};
} // namespace

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr method) : method(method) {}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method)
    : method(method), object(target)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    : method(scripting_class_get_method_from_name(scripting_object_get_class(target), methodName, -1)), object(target)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : method(scripting_class_get_method_from_name(klass, methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : method(Scripting::GetMethod(assembly, nameSpace, className, methodName))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    exception->Clear();
    void* receiver = object != nullptr ? static_cast<void*>(object.GetBackendPointer()) : valueTarget;
    ScriptingObjectPtr result;
    {
        ScriptingInvokeProfilerAuto sample(
            scripting_invoke_profiler_begin(method, classContextForProfiler, methodContextForProfiler, object));
        result = scripting_method_invoke(method, receiver, m_Arguments, exception, convertArguments);
    }
    if (exception->GetBackendPtr() != nullptr)
    {
        if (logException)
            Scripting::LogException(*exception, objectInstanceIDContextForException, nullptr, true);
        return ScriptingObjectPtr();
    }
    return result;
}

template <>
void ScriptingInvocation::Invoke<void>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    Invoke(exception, convertArguments);
}

template <>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (exception->IsSet() || result == nullptr)
        return false;
    return *static_cast<const bool*>(scripting_object_unbox(result));
}

template <>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (exception->IsSet() || result == nullptr)
        return 0;
    return *static_cast<const int*>(scripting_object_unbox(result));
}

template <>
ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exception,
                                                                   bool convertArguments)
{
    return Invoke(exception, convertArguments);
}

template <>
ScriptingArrayPtr ScriptingInvocation::Invoke<ScriptingArrayPtr>(ScriptingExceptionPtr* exception,
                                                                 bool convertArguments)
{
    return scripting_cast_object_to_array(Invoke(exception, convertArguments));
}

template <>
ScriptingStringPtr ScriptingInvocation::Invoke<ScriptingStringPtr>(ScriptingExceptionPtr* exception,
                                                                   bool convertArguments)
{
    return Invoke(exception, convertArguments).ToScriptingString();
}

bool ScriptingInvocation::Check() const
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    return m_Arguments.CheckArgumentsAgainstMethod(method);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (!Check())
        return ScriptingObjectPtr();
    ScriptingExceptionPtr local;
    return Invoke(exception != nullptr ? exception : &local, false);
}
