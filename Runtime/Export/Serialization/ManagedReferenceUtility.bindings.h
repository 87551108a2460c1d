#pragma once
// The internal calls of the script class OxlenEngine.Serialization.ManagedReferenceUtility: the
// reference ids of a host's managed references, the objects they name, and assigning an id.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetManagedReferenceUtilityBindings();
