#pragma once
// The views that a nested object's commands run against, the same for every visitor: a struct
// field in place, the object of a class-typed field (a null field gets a new, constructed object,
// stored into the field), and the elements of a collection of nested objects.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

// The target of a nested object's field. Over a holder without data a struct gets a new boxed
// value and a class an empty view of its class.
GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& field,
                                                 const RuntimeSerializationCommandInfo& info);
// Element `index` of a collection of nested objects: a value in place, else the element object (a
// new, constructed one stored into the array for a null element).
GeneralMonoObject SetupManagedObjectTransferer(const ArrayInfo& holder, ScriptingClassPtr elementClass, bool isValueType,
                                               int elementSize, int32_t index);
