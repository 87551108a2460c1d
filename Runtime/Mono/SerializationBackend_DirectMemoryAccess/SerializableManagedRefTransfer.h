#pragma once
// The transfer of a managed-object host: its engine part, the script reference "m_Script", and its
// managed part, the instance's fields followed by the references block. The host's own transfer
// calls it twice: with the engine part between its engine fields and its name, then for the
// managed part after all engine fields. A host whose data names a managed type that no longer
// exists loses its managed instance.
class GenerateTypeTreeTransfer;
class Object;
class RemapPPtrTransfer;
class SafeBinaryRead;
class SerializableManagedRef;
class StreamedBinaryRead;
class StreamedBinaryWrite;

namespace SerializableManagedRefTransfer
{
void Transfer(Object& host, SerializableManagedRef& ref, StreamedBinaryRead& transfer, bool enginePart);
// Fields found by name; a missing "m_Script" keeps the script the host has.
void Transfer(Object& host, SerializableManagedRef& ref, SafeBinaryRead& transfer, bool enginePart);
// The script reference and every engine-object reference of the instance shown to the visitor.
void Transfer(Object& host, SerializableManagedRef& ref, RemapPPtrTransfer& transfer, bool enginePart);
void Transfer(Object& host, SerializableManagedRef& ref, StreamedBinaryWrite& transfer, bool enginePart);
void Transfer(Object& host, SerializableManagedRef& ref, GenerateTypeTreeTransfer& transfer, bool enginePart);
} // namespace SerializableManagedRefTransfer
