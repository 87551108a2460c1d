#pragma once
// The internal calls of the managed classes OxlenEngine.Object, OxlenEngine.GameObject and
// OxlenEngine.Transform that the scripting layer itself serves: names, destruction, finding objects
// by type, tags and positions. Registered with the core module's internal calls.
#include "Runtime/Scripting/InternalCallTable.h"

// Every wrapper under its managed name ("OxlenEngine.Object::GetName", ...).
InternalCallTable GetEngineObjectBindings();
