#pragma once
// What the engine reads from the managed attributes of script classes.
#include "Runtime/Scripting/ScriptingTypes.h"

namespace ManagedAttributeManager
{
// The order that the class's own DefaultExecutionOrder attribute (or one derived from it) gives; 0
// without one. Read from a fresh instance of the attribute each time: the callers ask once per
// class.
int GetDefaultExecutionOrder(ScriptingClassPtr klass);
} // namespace ManagedAttributeManager
