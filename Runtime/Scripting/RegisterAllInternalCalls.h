#pragma once
// Hands every engine module's internal calls to the managed runtime: the modules are loaded (once),
// then each module's registration runs in module order. The runtime's start-up calls it before the
// runtime is initialised; calling it again registers the same calls again.
#include "Runtime/Scripting/InternalCallTable.h"

void RegisterAllInternalCalls();

// Registers one table's entries in order.
void RegisterInternalCalls(const InternalCallTable& table);
