#pragma once
// Which fields of a managed class are serialized, and their commands: base classes' fields first,
// then the class's own in declaration order; a nested object (or a collection of them) is one
// command followed by the nested class's whole list. Decided from class metadata alone, once per
// class and signature.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

struct CoreScriptingClasses;

struct BuildSerializationCommandQueueArgs
{
    ScriptingClassPtr klass;
    const CoreScriptingClasses* coreClasses;
    int32_t depth;
    TransferRequestSignature signature;
    const TransferFunctionScriptingTraits* traits;
};

struct SerializationCommandQueueBuilder
{
    SerializationCommandList commands{kMemDynamicArray};
    // The depth warning was logged for the class being built.
    bool depthLimitReported = false;

    void Add(const SerializationCommandList& list) { commands.insert_range(commands.end(), list.begin(), list.end()); }
};

struct TransferField_Info;

enum NestedObjectConstraint
{
    // An object stored in place: a concrete class of the script assemblies.
    kTransferByValue = 0,
    // An object stored by reference: also interfaces, abstract classes and System.Object.
    kTransferByReference = 1,
};

// Whether objects of the class may be serialized as a nested object under the constraint.
bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass, NestedObjectConstraint constraint);

void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, bool basePass,
                                       const TransferField_Info* enclosing);
