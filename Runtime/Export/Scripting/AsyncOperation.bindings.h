#pragma once
// The internal calls of the script class OxlenEngine.AsyncOperation: completion, progress, priority
// and scene activation. (Its InternalDestroy sits with the scene manager's calls.)
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetAsyncOperationBindings();
