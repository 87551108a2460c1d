#include "Runtime/Export/Coverage/Coverage.bindings.h"

#include "Runtime/Scripting/ScriptingBindings.h"

namespace ScriptingCoverage
{
int s_State = 0;

bool GetEnabled()
{
    return s_State == 1;
}

void SetEnabled(bool) {}
} // namespace ScriptingCoverage

namespace
{
constexpr const char* kCoverageNotSupported = "Coverage is not supported in NATRUN.";

// The queries and resets: the guard, then the refusal; nothing is returned to the script.
[[noreturn]] void RaiseCoverageNotSupported(const char* memberName)
{
    OXLEN_SCRIPTING_GUARD(memberName);
    scripting_raise_exception(Scripting::CreateNotSupportedException("%s", kCoverageNotSupported));
}

// static bool Coverage.enabled { get; set; }
unsigned char Coverage_Get_Custom_PropEnabled()
{
    OXLEN_SCRIPTING_GUARD("get_enabled");
    return ScriptingCoverage::GetEnabled() ? 1 : 0;
}

void Coverage_Set_Custom_PropEnabled(unsigned char value)
{
    OXLEN_SCRIPTING_GUARD("set_enabled");
    ScriptingCoverage::SetEnabled(value != 0);
}

// static CoveredSequencePoint[] Coverage.GetSequencePointsFor_Internal(MethodBase method)
ScriptingBackendNativeArrayPtrOpaque*
Coverage_CUSTOM_GetSequencePointsFor_Internal(ScriptingBackendNativeObjectPtrOpaque*)
{
    RaiseCoverageNotSupported("GetSequencePointsFor_Internal");
}

// static void Coverage.ResetFor_Internal(MethodBase method)
void Coverage_CUSTOM_ResetFor_Internal(ScriptingBackendNativeObjectPtrOpaque*)
{
    RaiseCoverageNotSupported("ResetFor_Internal");
}

// static CoveredMethodStats Coverage.GetStatsFor_Internal(MethodBase method)
void Coverage_CUSTOM_GetStatsFor_Internal_Injected(ScriptingBackendNativeObjectPtrOpaque*, void*)
{
    RaiseCoverageNotSupported("GetStatsFor_Internal");
}

// static CoveredMethodStats[] Coverage.GetStatsForAllCoveredMethods()
ScriptingBackendNativeArrayPtrOpaque* Coverage_CUSTOM_GetStatsForAllCoveredMethods()
{
    RaiseCoverageNotSupported("GetStatsForAllCoveredMethods");
}

// static void Coverage.ResetAll()
void Coverage_CUSTOM_ResetAll()
{
    RaiseCoverageNotSupported("ResetAll");
}

const InternalCallEntry kCoverageBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::get_enabled", Coverage_Get_Custom_PropEnabled),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::set_enabled", Coverage_Set_Custom_PropEnabled),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::GetSequencePointsFor_Internal",
                        Coverage_CUSTOM_GetSequencePointsFor_Internal),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::ResetFor_Internal", Coverage_CUSTOM_ResetFor_Internal),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::GetStatsFor_Internal_Injected",
                        Coverage_CUSTOM_GetStatsFor_Internal_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::GetStatsForAllCoveredMethods",
                        Coverage_CUSTOM_GetStatsForAllCoveredMethods),
    OXLEN_INTERNAL_CALL("OxlenEngine.TestTools.Coverage::ResetAll", Coverage_CUSTOM_ResetAll),
};
} // namespace

InternalCallTable GetCoverageBindings()
{
    return MakeInternalCallTable(kCoverageBindings);
}
