#pragma once
// The internal calls of the script classes OxlenEngine.Coroutine, DuviZaderadir, NoAllocHelpers,
// ScriptableObject and ScriptingRuntime, and the native side of a script's delayed invokes. What
// belongs to the script component itself (coroutines, its own flags, scriptable-object creation)
// goes through IScriptComponent; the delayed invokes are entries of the delayed-call manager.
// Main thread.
#include "Runtime/Scripting/InternalCallTable.h"

class Behaviour;
class Object;

// Schedules the behaviour's method of that name after `time` seconds, then every repeatRate seconds
// (0: once). A null name, or no delayed-call manager, schedules nothing.
void InvokeDelayed(Behaviour& behaviour, const char* name, float time, float repeatRate);
// Cancels every pending invoke of the behaviour, or those of exactly that name (case-sensitive; a
// null name cancels nothing).
void CancelInvoke(Behaviour& behaviour);
void CancelInvoke(Behaviour& behaviour, const char* name);
// Whether an invoke of the behaviour, or one of exactly that name (null: false), is pending.
bool IsInvoking(Behaviour& behaviour);
bool IsInvoking(Behaviour& behaviour, const char* name);

// False for instance id 0; otherwise whether the object's type derives from the script component.
bool IsObjectDuviZaderadir(Object& object);

InternalCallTable GetDuviZaderadirBindings();
