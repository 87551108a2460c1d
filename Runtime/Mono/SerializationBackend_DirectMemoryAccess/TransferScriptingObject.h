#pragma once
// The entry point that serializes one managed object with one visitor: the class's command list
// for the visitor (from the serialization cache, or built for this call alone), run against the
// object's memory, then the references block when some field was a managed reference, then the
// deferred after-deserialization callbacks. The object must not be null.
#include "Runtime/Scripting/ScriptingTypes.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

class GenerateTypeTreeTransfer;
class RemapPPtrTransfer;
class SafeBinaryRead;
class StreamedBinaryRead;
class StreamedBinaryWrite;
struct MonoScriptCache;
class GeneralMonoObject;
namespace SerializationCache
{
struct Data;
}

// Uses the class cache's serialization data slot; a null cache works through a temporary pointer.
void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data);
// Only the fields, with the transfer's references state as it is (the records of a references block).
void TransferScriptingObjectFields(StreamedBinaryRead& transfer, const GeneralMonoObject& target);

// The tolerant reader: fields found by name in the stored type tree, converted or left as they are
// where the stored layout differs. `force` runs the deferred callbacks also after an unresolved type.
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force = false);
// The reference-remapping visitor: every engine-object reference of the fields (and of the
// instances their managed references hold) shown to the visitor's functor.
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force = false);
// Writing: the fields, then the references block when some field is a managed reference. Calls the
// before-serialization callbacks unless the transfer clones.
void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data);
void TransferScriptingObjectFields(StreamedBinaryWrite& transfer, const GeneralMonoObject& target);
// The type tree of the class's fields under the transfer's open node, then the references block's
// template when some field is a managed reference; the object may be null. Calls no callback.
void TransferScriptingObject(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache);
void TransferScriptingObject(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data);
