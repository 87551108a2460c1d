#pragma once
// The registry of the engine's modules. ModuleManager::Load registers every module once, in the
// order of ModuleTable.def: each adds its component requirements and subscribes its internal-call registration and,
// where it has them, its initialise and clean-up functions. Engine start invokes
// registerInternalCalls once the managed runtime is bound and initializeModules once the engine's
// types exist; engine shutdown invokes cleanupModules front to back (not reversed). Main thread only;
// nothing here locks.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ModuleSpec;

class ModuleManager
{
public:
    ModuleManager();
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    // Built on first use; destroyed by the static clean-up list.
    static ModuleManager& Get();

    // Registers every module, then runs the static initialisation records that module code added.
    // Later calls do nothing.
    void Load();

    CallbackArray initializeModules;
    CallbackArray registerInternalCalls;
    CallbackArray cleanupModules;
    // Invoked once, when loading completes.
    CallbackArray1<ModuleManager&> modulesLoaded;
    // The component requirements of each registered module, in registration order.
    dynamic_array<const ModuleSpec*> moduleSpecs;
    bool loaded = false;
};
