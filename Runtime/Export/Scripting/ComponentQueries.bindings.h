#pragma once
// The component queries of the script classes OxlenEngine.GameObject and OxlenEngine.Component:
// every form ends in ScriptingGetComponentsOfTypeFromGameObject (Runtime/Scripting).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetComponentQueriesBindings();
