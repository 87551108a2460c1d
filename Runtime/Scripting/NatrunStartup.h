#pragma once
// Starting and stopping the bound managed runtime. Main thread only, before any other thread runs
// managed code and after all of them are done.
#include "Runtime/Core/Containers/String.h"

// Installs the memory callbacks, configures the runtime (arguments, folders, debugger agent) and
// starts it; true when the runtime reported a successful start. False, with an error, when the
// runtime is not bound. The last parameter plays no part.
bool InitializeNatrunFromMain(const core::string& configFolder, const core::string& dataFolder, int argc,
                              const char** argv, bool unused);
// Shuts the runtime down, then replaces the memory callbacks by the refusing ones.
void CleanupNatrun();

// The player's start-up step: binds the runtime and starts it from the "Managed" folder of the data
// folder. On failure "   NATRUN initialization failed" is printed and the player must stop.
bool LoadAndInitializeNatrun(const core::string& dataFolder);
