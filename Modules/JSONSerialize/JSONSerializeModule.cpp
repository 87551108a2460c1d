#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/RegisterAllInternalCalls.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
using namespace Marshalling;

// static string JsonUtility.ToJsonInternal(object obj, bool prettyPrint). Any thread: no guard.
ScriptingBackendNativeStringPtrOpaque* JsonUtility_CUSTOM_ToJsonInternal(ScriptingBackendNativeObjectPtrOpaque* obj,
                                                                         unsigned char prettyPrint)
{
    if (obj == nullptr)
        scripting_raise_exception(Scripting::CreateArgumentNullException("obj"));
    ScriptingStringPtr result;
    {
        const core::string json = ToJsonInternal(ScriptingObjectPtr(obj), prettyPrint != 0);
        StoreReference(result, scripting_string_new(json.c_str(), unsigned(json.size())));
    }
    return result.GetBackendPointer();
}

// static object JsonUtility.FromJsonInternal(string json, object objectToOverwrite, Type type). Any
// thread: no guard.
ScriptingBackendNativeObjectPtrOpaque*
JsonUtility_CUSTOM_FromJsonInternal(ScriptingBackendNativeStringPtrOpaque* json_,
                                    ScriptingBackendNativeObjectPtrOpaque* objectToOverwrite,
                                    ScriptingBackendNativeObjectPtrOpaque* type)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result;
    {
        StringMarshaller json(json_);
        ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
        StoreReference(result, FromJsonInternal(json, ScriptingObjectPtr(objectToOverwrite), klass, &exception));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

const InternalCallEntry kJSONSerializeBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.JsonUtility::ToJsonInternal", JsonUtility_CUSTOM_ToJsonInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.JsonUtility::FromJsonInternal", JsonUtility_CUSTOM_FromJsonInternal),
};
} // namespace

void ExportJSONSerializeBindingsNew()
{
    RegisterInternalCalls(MakeInternalCallTable(kJSONSerializeBindings));
}

void InitializeJSONSerializeModule()
{
    CallbackArray& traits = GlobalCallbacks::Get().registerTransferFunctionScriptingTraits;
    if (!traits.IsRegistered(&CreateJSONTransferFunctionScriptingTraits))
        traits.Register(&CreateJSONTransferFunctionScriptingTraits);
    SerializationCache::RegisterBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
}

void CleanupJSONSerializeModule()
{
    GlobalCallbacks::Get().registerTransferFunctionScriptingTraits.Unregister(
        &CreateJSONTransferFunctionScriptingTraits);
    SerializationCache::UnregisterBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
}
