#pragma once
// The references block that follows a managed object's fields when some field is a managed
// reference: the block version and, once each, every referenced instance with its id, its managed
// type (class name, namespace, assembly) and its own fields. Version 2 is current; version 1 (no
// count, implicit ids, an end-of-list record) is still read; later versions are refused.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class GenerateTypeTreeTransfer;
class ManagedReferencesTransferState;
class RemapPPtrTransfer;
class SafeBinaryRead;
class StreamedBinaryRead;
class StreamedBinaryWrite;

// The managed type of a record, by its names.
struct RecordType
{
    core::string className;
    core::string nameSpace;
    core::string assemblyName;

    // The names of the record that ends a version-1 block.
    bool IsEndOfList() const;
};

// The instance the record of the id fills: `reused`, an instance still alive from an earlier read,
// when it is of the class (else the registry forgets it), or a new one made with its default
// constructor (null for an open generic class, with an error).
ScriptingObjectPtr ReferencedInstanceFor(ManagedReferencesTransferState& state, int64_t id, ScriptingClassPtr klass,
                                         ScriptingObjectPtr reused);

// Registers what a record read: in version 2 under its id; in version 1 under its index, where a
// record without instance (not the end of the list) stands for null and its index joins `nullIds`.
void RegisterRecordInstance(ManagedReferencesTransferState& state, int32_t version, int64_t id,
                            ScriptingObjectPtr instance, bool endOfList, dynamic_array<int64_t>& nullIds);

// Reads the block, creates or reuses the instances and, unless a type was left unresolved (the
// transfer's invalid-data flag), performs the fixups.
void TransferReferencesBlock(StreamedBinaryRead& transfer, ManagedReferencesTransferState& state);
// The block as the stored type tree describes it, found by name: version 2's "RefIds", or version
// 1's records, fields named by their index in eight hexadecimal digits.
void TransferReferencesBlock(SafeBinaryRead& transfer, ManagedReferencesTransferState& state);
// Every instance the fields reference, directly or through other referenced instances, once: its
// engine-object references shown to the visitor like the host's own.
void TransferReferencesBlock(RemapPPtrTransfer& transfer, ManagedReferencesTransferState& state);
// Writes version 2: every instance the fields reference, directly or through other referenced
// instances, once and ascending by id, each with its fields; then ends the state's write.
void TransferReferencesBlock(StreamedBinaryWrite& transfer, ManagedReferencesTransferState& state);
// The block's fixed template: a record without instance, whose "data" has no children.
void TransferReferencesBlock(GenerateTypeTreeTransfer& transfer, ManagedReferencesTransferState& state);
