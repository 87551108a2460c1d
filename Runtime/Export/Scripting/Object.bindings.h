#pragma once
// The internal calls of the script class OxlenEngine.Object, the base of every engine object's
// wrapper: destruction, finding objects by type, hide flags, names, cloning and instantiation, and
// lookups by instance id. Main thread, except the instance-id offset, the main-thread query and the
// existence test of an instance id.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetObjectBindings();
