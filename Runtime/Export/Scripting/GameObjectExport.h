#pragma once
// What scripts create: a game object for a managed OxlenEngine.GameObject, components added by class
// name or by managed type, and the list of the game's own script assemblies. Refusals are logged and
// answered with null; nothing here raises into scripts except a script type whose script component
// is not part of this runtime yet. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class GameObject;
class ScriptingExceptionPtr;

// The name, or "New Game Object" for null.
core::string GameObjectNameOrDefault(const char* name);
// A game object with a Transform, connected to the managed object as its wrapper.
GameObject* MonoCreateGameObjectAndConnectWrapper(ScriptingObjectPtr managed, const char* name);
// The wrapper of the new component; null, with the refusal logged against the game object.
ScriptingObjectPtr MonoAddComponent(GameObject& gameObject, const char* className);
// The same for a managed type: an engine type, or a script class through the script component
// (whose absence is left in the slot).
ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type,
                                            ScriptingExceptionPtr* exception);

namespace ScriptingRuntime
{
// The names of the loaded assemblies of the game's own code (kind 16), in the scripting manager's
// order.
dynamic_array<core::string> GetAllUserAssemblies();
} // namespace ScriptingRuntime

InternalCallTable GetGameObjectExportBindings();
