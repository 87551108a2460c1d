#include "Runtime/Mono/ScriptMethodInvocation.h"

#include <cmath>
#include <limits>

#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NatrunApi.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
void ReportRefusedCall(ScriptingObjectPtr instance, ScriptingMethodPtr method, const core::string& reason,
                       int32_t contextInstanceID)
{
    const char* className = scripting_class_get_name(scripting_object_get_class(instance));
    const core::string text = Format("Failed to call function %s of class %s\n", scripting_method_get_name(method),
                                     className != nullptr ? className : "") +
                              reason;
    LogScriptMessage(text, kLogModeError, contextInstanceID);
}

// The reason the parameter cannot take a call, empty when it can.
core::string RefusedParameter(ScriptingMethodPtr method, ScriptingTypePtr parameter)
{
    const char* name = scripting_method_get_name(method);
    if (scripting_type_is_in(parameter))
        return Format("Calling function %s with 'in' parameter is not supported.", name);
    if (scripting_type_is_out(parameter))
        return Format("Calling function %s with 'out' parameter is not supported.", name);
    if (scripting_type_is_byref(parameter))
        return Format("Calling function %s with 'ref' parameter is not supported.", name);
    return core::string();
}

double NumberOf(ScriptingObjectPtr boxed, ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    const void* value = scripting_object_unbox(boxed);
    if (klass == common.floatDouble)
        return *static_cast<const double*>(value);
    if (klass == common.floatSingle)
        return *static_cast<const float*>(value);
    return *static_cast<const int32_t*>(value);
}

// Adds the argument when the parameter takes it directly; false when it does not.
bool AddDirectArgument(ScriptingArguments& arguments, ScriptingTypePtr parameter, ScriptingObjectPtr argument)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptingClassPtr given = scripting_object_get_class(argument);
    const ScriptingClassPtr expected = scripting_class_from_type(parameter);
    const int elementType = scripting_type_get_type(parameter);
    const bool givenDouble = given == common.floatDouble;
    const bool givenFloat = given == common.floatSingle;
    const bool givenInt = given == common.int32;
    switch (elementType)
    {
        case kNatrunTypeI4:
            if (givenDouble || givenFloat)
            {
                arguments.AddInt(SaturatingDoubleToInt(NumberOf(argument, given, common)));
                return true;
            }
            break;
        case kNatrunTypeR4:
            if (givenDouble || givenInt)
            {
                arguments.AddFloat(static_cast<float>(NumberOf(argument, given, common)));
                return true;
            }
            break;
        case kNatrunTypeR8:
            if (givenFloat || givenInt)
            {
                arguments.AddDouble(NumberOf(argument, given, common));
                return true;
            }
            break;
        case kNatrunTypeString:
            if (given != common.string)
                return false;
            arguments.AddObject(argument);
            return true;
        case kNatrunTypeObject:
            arguments.AddObject(argument);
            return true;
        case kNatrunTypeValueType:
            if (given != expected)
                return false;
            arguments.AddStruct(scripting_object_unbox(argument));
            return true;
        case kNatrunTypeClass:
            if (expected == nullptr || !scripting_class_is_subclass_of(given, expected))
                return false;
            arguments.AddObject(argument);
            return true;
        default:
            break;
    }
    // The primitives take a box of exactly their own type.
    if (elementType >= kNatrunTypeBoolean && elementType <= kNatrunTypeR8 && given == expected)
    {
        arguments.AddStruct(scripting_object_unbox(argument));
        return true;
    }
    return false;
}
} // namespace

int SaturatingDoubleToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

ScriptingObjectPtr InvokeScriptMethodChecked(ScriptingObjectPtr instance, ScriptingMethodPtr method,
                                             ScriptingObjectPtr argument, int32_t contextInstanceID,
                                             ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = contextInstanceID;
    invocation.logException = false;
    const int parameterCount = scripting_method_get_argument_count(method);
    if (parameterCount == 0)
        return invocation.Invoke(exception);
    const char* name = scripting_method_get_name(method);
    if (argument == nullptr)
    {
        ReportRefusedCall(
            instance, method,
            Format("Calling function %s with no parameters but the function requires %d.", name, parameterCount),
            contextInstanceID);
        return ScriptingObjectPtr();
    }
    if (parameterCount > 1)
    {
        ReportRefusedCall(
            instance, method,
            Format("Calling function %s with 1 parameter but the function requires %d.", name, parameterCount),
            contextInstanceID);
        return ScriptingObjectPtr();
    }
    const ScriptingTypePtr parameter = scripting_method_get_nth_argumenttype(method, 0);
    const core::string refused = RefusedParameter(method, parameter);
    if (!refused.empty())
    {
        ReportRefusedCall(instance, method, refused, contextInstanceID);
        return ScriptingObjectPtr();
    }
    if (AddDirectArgument(invocation.Arguments(), parameter, argument))
        return invocation.Invoke(exception);

    ScriptingInvocation member(GetCoreScriptingClasses().setupCoroutineInvokeMember);
    member.objectInstanceIDContextForException = contextInstanceID;
    member.logException = false;
    member.Arguments().AddObject(instance);
    member.Arguments().AddString(name);
    member.Arguments().AddObject(argument);
    return member.Invoke(exception);
}
