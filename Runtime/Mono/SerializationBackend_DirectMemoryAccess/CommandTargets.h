#pragma once
// What the commands of every visitor share: the view of a nested object's field, the view of an
// element of a collection of nested objects, the managed array a collection's stored count calls
// for, the references state of a read, and the readers' after-deserialization callback.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

// The view a nested object's commands run against: a value in place, else the object in the field
// (a new, constructed one stored into a null field). Over a holder without data: a fresh value, or
// a class view without data.
GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& field,
                                                 const RuntimeSerializationCommandInfo& info);
// Element i of a collection of nested objects: a value in place, else the element object (a new,
// constructed one for a null element).
GeneralMonoObject SetupManagedObjectTransferer(const ArrayInfo& holder, ScriptingClassPtr elementClass, bool isValueType,
                                               int elementSize, int32_t index);
// A new managed array when the count differs from the holder's length (or there is no array).
void ResizeHolder(ArrayInfo& holder, ScriptingClassPtr elementClass, int elementSize, int32_t count);

class TransferBase;
class ManagedReferencesTransferState;

// A clone's reads leave the callback to the remapping pass that follows them.
constexpr TransferInstructionFlags kTransferCloning = TransferInstructionFlags(0x80);

// The transfer's references state, prepared for reading and marked used; null without state.
ManagedReferencesTransferState* UsedReadState(TransferBase& transfer);
// Before a collection of nested objects is read into an empty field: the state is used when the
// element class can hold managed references, so that their fixups have somewhere to go.
void PrepareReadStateForElements(TransferBase& transfer, const ArrayInfo& holder, ScriptingClassPtr elementClass);
// Calls a serialization callback of the target now; an exception is logged.
void InvokeSerializationCallback(const GeneralMonoObject& target, ScriptingMethodPtr method);
// The readers' callback command: OnAfterDeserialize, deferred until the references block is done
// while the references state is used; never for a clone's read.
void InvokeAfterDeserialization(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info);
