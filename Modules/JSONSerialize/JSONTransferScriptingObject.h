#pragma once
// Managed objects over JSON: the command functions of the JSON reader and writer (one traits table
// per visitor, registered with the per-class serialization cache), the transfer of a whole managed
// object through them, and the list of objects its [SerializeReference] fields name, written after
// its fields under "references". Reading fills the existing object: a field without a member keeps
// its value. The thread that transfers must be able to call into the managed runtime.
#include "Runtime/Scripting/ScriptingTypes.h"

class GeneralMonoObject;
class JSONRead;
class JSONWrite;
struct MonoScriptCache;
namespace SerializationCache
{
struct Data;
}

// Uses the script cache's serialization data slot; without a cache a slot of this call alone.
void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data);
void TransferScriptingObject(JSONWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data);
// Only the fields of the target, with the transfer's references state as it is (the objects of the
// references list).
void TransferScriptingObjectFields(JSONRead& transfer, const GeneralMonoObject& target);
void TransferScriptingObjectFields(JSONWrite& transfer, const GeneralMonoObject& target);

// The traits of both visitors, into the traits cache (the callback the managed-code manager runs
// once its class tables are filled).
void CreateJSONTransferFunctionScriptingTraits();
// A serialization-cache builder: the class's lists for the reader, then for the writer.
void WriteQueueForJSONTransferFunctionsIntoCache(ScriptingClassPtr klass, SerializationCache::Data& data);
