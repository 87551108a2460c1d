#pragma once
// The entry point that serializes one managed object with one visitor: the class's command list
// for the visitor (from the serialization cache, or built for this call alone), run against the
// object's memory, then the references block when some field was a managed reference, then the
// deferred after-deserialization callbacks. The object must not be null.
#include "Runtime/Scripting/ScriptingTypes.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

class RemapPPtrTransfer;
class SafeBinaryRead;
class StreamedBinaryRead;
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

// The class's list of the signature run against the target; without a cached list, one built for
// this call alone.
void RunSerializationCommands(TransferBase& transfer, const GeneralMonoObject& target,
                              SerializationCache::Data*& data, TransferRequestSignature signature);
// The class cache's serialization data slot for one transfer: read at construction, published at
// the end when the transfer fetched it.
class MonoScriptCacheDataScope
{
public:
    explicit MonoScriptCacheDataScope(MonoScriptCache* cache);
    ~MonoScriptCacheDataScope();
    MonoScriptCacheDataScope(const MonoScriptCacheDataScope&) = delete;
    MonoScriptCacheDataScope& operator=(const MonoScriptCacheDataScope&) = delete;

    SerializationCache::Data* data = nullptr;

private:
    MonoScriptCache* m_Cache;
};

// The tolerant reader: fields found by name in the stored type tree, converted or left as they are
// where the stored layout differs. `force` runs the deferred callbacks also after an unresolved type.
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force = false);
// The reference-remapping visitor: every engine-object reference of the fields (and of the
// instances their managed references hold) shown to the visitor's functor.
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force = false);
