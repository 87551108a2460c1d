#pragma once
// The internal calls of the script class OxlenEngine.Scripting.GarbageCollector, over the
// GarbageCollector namespace (Runtime/Scripting/GarbageCollector.h).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetGarbageCollectorBindings();
