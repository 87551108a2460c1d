#pragma once
// The native-memory callbacks handed to the managed runtime: while installed they route every
// native allocation of the runtime into one NatrunMemoryWrapper under kMemScriptingNativeRuntime;
// once uninstalled (after the runtime shuts down) each call is logged and fails.
#include <cstdint>

struct NatrunMemoryCallbacks;

void InstallNatrunMemoryCallbacks();
void UninstallNatrunMemoryCallbacks();
bool AreNatrunMemoryCallbacksInstalled();
// The wrapper's pool and large-block bytes; the callbacks must be installed.
uint64_t scripting_natrun_get_memory_allocated();

// The two tables, for tests: the forwarding one and the one that refuses.
const NatrunMemoryCallbacks& GetNatrunMemoryCallbacks();
const NatrunMemoryCallbacks& GetNatrunDummyMemoryCallbacks();
