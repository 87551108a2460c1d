#pragma once
// The internal calls of the script class OxlenEngine.Serialization.ManagedReferenceUtility: the
// reference ids of a host's managed references, and the objects they name.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetManagedReferenceUtilityBindings();
