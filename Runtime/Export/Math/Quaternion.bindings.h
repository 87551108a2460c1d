#pragma once
// The native side of the script value types OxlenEngine.Quaternion and OxlenEngine.Vector3: the
// rotation builders, interpolations and conversions (angles in radians except AngleAxis). Plain
// value functions, callable from any thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetQuaternionBindings();
InternalCallTable GetVector3Bindings();
