#pragma once
// The script side of adding components to game objects: whether a type hosts a managed script, the
// checks of a script host's script, the managed class a component stands for, the components a
// script class's RequireComponent attributes name, and binding a new host to its script. Main
// thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
struct ScriptOfClass;
namespace Oxlen
{
class Component;
class Type;
} // namespace Oxlen

bool HostsManagedScript(const Oxlen::Type* type);
// The class's run-time script asset; false when it has none or no script component is installed.
bool FindScriptOfClass(ScriptingClassPtr klass, ScriptOfClass& script);
// Whether a component may be made of the script; the refusal text names the script.
bool ValidateScriptComponent(const ScriptOfClass& script, core::string* error);
// The DisallowMultipleComponent rule of the script class against the game object's scripts.
bool CanAddScript(const GameObject& go, ScriptingClassPtr scriptClass, const char* scriptName, core::string* error);
// A script host's script class, else the managed class registered for the native type.
ScriptingClassPtr ManagedClassOf(const Oxlen::Type* type, ScriptingClassPtr scriptClass);
bool IsClassOrSubclass(ScriptingClassPtr klass, ScriptingClassPtr base);
bool HasComponentOfManagedClass(const GameObject& go, ScriptingClassPtr klass);
// What a required managed class means on a game object: an engine component of the same name, or a
// host of the class's script. False when the requirement is to be skipped (a class without script).
bool ResolveManagedRequirement(ScriptingClassPtr requirement, const Oxlen::Type*& type, ScriptingClassPtr& scriptClass);
// A new host gets its class's script asset, or the class itself when there is none.
void AssignScript(Oxlen::Component& component, ScriptingClassPtr scriptClass);
