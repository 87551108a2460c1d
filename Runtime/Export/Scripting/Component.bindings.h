#pragma once
// The internal calls of the script classes OxlenEngine.Component and OxlenEngine.Behaviour beyond
// the component queries (ComponentQueries.bindings.h): a component's transform and game object,
// a component by type name, messages sent through the component's game object, and a behaviour's
// enabled state. Main thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetComponentBindings();
