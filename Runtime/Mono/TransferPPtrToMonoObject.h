#pragma once
// The managed object that a managed field of an object reference receives when it is read: the
// wrapper of the engine object with the stored instance id. On the main thread the object is loaded
// when it is not in memory; during threaded deserialization nothing is loaded synchronously: an
// object not yet in memory is preallocated and its wrapper refers to it while its data arrives.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

class ILSOIResolver;

// Null for instance id 0 and for an id that names no object.
ScriptingObjectPtr TransferPPtrToMonoObject(int32_t instanceID, TransferInstructionFlags flags,
                                            ILSOIResolver* resolver);
