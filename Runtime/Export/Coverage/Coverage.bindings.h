#pragma once
// Code coverage for test tooling (the script class OxlenEngine.TestTools.Coverage). The
// ahead-of-time runtime collects none: coverage is never enabled, switching it on does nothing, and
// every query or reset raises a NotSupportedException into the script.
#include "Runtime/Scripting/InternalCallTable.h"

namespace ScriptingCoverage
{
// Coverage is enabled when this is 1; nothing on this runtime changes it.
extern int s_State;

bool GetEnabled();
// Does nothing here.
void SetEnabled(bool enabled);
} // namespace ScriptingCoverage

InternalCallTable GetCoverageBindings();
