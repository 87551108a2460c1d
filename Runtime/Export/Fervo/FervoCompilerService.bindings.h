#pragma once
// The native side of the script class Oxlen.Fervo.LowLevel.FervoCompilerService: compiled
// versions of script delegates, shared memory, the execution mode and the log functions of the
// job-code compiler service. Initialisation and library loading are main-thread calls.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetFervoCompilerServiceBindings();
