#pragma once
// The component rules that game code declares with attributes on its script classes: the
// components a script requires ("RequireComponent"), its place in the update order
// ("DefaultExecutionOrder") and whether a game object may carry it twice
// ("DisallowMultipleComponent"). Each answer is scanned once per class and cached until ClearMaps,
// which the completion of the initial scripting-domain load also runs. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class ManagedAttributeManager
{
public:
    // At engine start: makes the manager and hooks ClearMaps to the initial domain load.
    static void InitializeClass();
    static void CleanupClass();

    // `out` is cleared and receives the required component classes of the class and of its
    // ancestors, in chain order (an inherited requirement is listed once per class that inherits it).
    static void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
    // The class's DefaultExecutionOrder (from the nearest ancestor when inherited); 0 without one.
    static int GetDefaultExecutionOrder(ScriptingClassPtr klass);
    // The class farthest up the chain that is marked DisallowMultipleComponent; null when none is.
    static ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    static void ClearMaps();
};

// Null outside InitializeClass..CleanupClass.
ManagedAttributeManager* GetManagedAttributeManager();
