#pragma once
// The checked call of one script method with at most one argument, as messages sent by name, a
// coroutine started by name and Start use it: the argument is passed directly when the method's
// parameter takes it as it is or as a converted number; otherwise the managed side's InvokeMember
// performs the call with its own conversions. Parameter lists that cannot take the call (missing,
// surplus, in, out or ref) are refused with an error naming the method and its class. Main thread.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingExceptionPtr;

// Truncates toward zero; values beyond the int range give its nearest end, NaN gives 0 (a plain
// conversion of those is undefined).
int SaturatingDoubleToInt(double value);

// The method's result, null when it was refused. The exception lands in the slot and is not logged;
// refusals are logged against the context.
ScriptingObjectPtr InvokeScriptMethodChecked(ScriptingObjectPtr instance, ScriptingMethodPtr method,
                                             ScriptingObjectPtr argument, int32_t contextInstanceID,
                                             ScriptingExceptionPtr* exception);
