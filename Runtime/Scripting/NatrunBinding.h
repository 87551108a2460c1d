#pragma once
// The binding of the managed runtime: one function-pointer variable per runtime function, named
// like the function it holds, filled by LoadNatrun from the running process. The variables live in
// the namespace NatrunBinding so that they never share a linker name with the runtime's own
// exported functions. A function that was not found stays null; nothing clears the table later.
// Main thread only while binding; read without locking afterwards.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/NatrunFunctions.h"

namespace NatrunBinding
{
#define NATRUN_DECLARE_BINDING(result, name, parameters) extern result(*name) parameters;
NATRUN_FUNCTIONS(NATRUN_DECLARE_BINDING)
#undef NATRUN_DECLARE_BINDING
} // namespace NatrunBinding

// The loader handle the lookups searched: the process-wide one during a bind, null after a failed
// bind.
extern void* gNatrunModule;
// The byte offset of the engine's user-data slot in the runtime's class records; 0 until the
// runtime has started.
extern int32_t g_NatrunClassUserDataOffset;

// Looks up every runtime function by name in the running process (the path is not used). Each
// missing one prints "natrun: function <name> not found" and every lookup still runs; true when all
// were found, after the loadedScriptingRuntime callbacks have run.
bool LoadNatrun(const core::string& path);
// Whether the last LoadNatrun found every function: nothing may call through the table otherwise.
bool IsNatrunBound();
