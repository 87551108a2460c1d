#pragma once
// The internal calls of the script class OxlenEngine.BootConfigData, a managed wrapper around a
// native boot configuration: scripts append, set and read its values. Main thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetBootConfigDataBindings();
