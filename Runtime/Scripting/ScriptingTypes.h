#pragma once
// Opaque handles of the managed runtime's objects, as native code passes them around.

struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;
