#pragma once
// The references block that follows a managed object's fields when some field is a managed
// reference: the block version and, once each, every referenced instance with its id, its managed
// type (class name, namespace, assembly) and its own fields. Version 2 is current; version 1 (no
// count, implicit ids, an end-of-list record) is still read; later versions are refused.
class GenerateTypeTreeTransfer;
class StreamedBinaryRead;
class StreamedBinaryWrite;
class ManagedReferencesTransferState;

// Reads the block, creates or reuses the instances and, unless a type was left unresolved (the
// transfer's invalid-data flag), performs the fixups.
void TransferReferencesBlock(StreamedBinaryRead& transfer, ManagedReferencesTransferState& state);

// Writes version 2: every instance the fields reference, directly or through other referenced
// instances, once and ascending by id, each with its fields; then ends the state's write.
void TransferReferencesBlock(StreamedBinaryWrite& transfer, ManagedReferencesTransferState& state);
// The block's fixed template: a record without instance, whose "data" has no children.
void TransferReferencesBlock(GenerateTypeTreeTransfer& transfer, ManagedReferencesTransferState& state);
