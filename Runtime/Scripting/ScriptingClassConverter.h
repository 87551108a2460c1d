#pragma once
// Names of managed classes as serialized data stores them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace ScriptingClassConverter
{
// The class's name, namespace and assembly. A nested class is named "Outer/Inner" and takes the
// outermost class's namespace. A null class leaves the outputs as they were.
void ToFullFQN(ScriptingClassPtr klass, core::string& className, core::string& nameSpace, core::string& assemblyName);
} // namespace ScriptingClassConverter
