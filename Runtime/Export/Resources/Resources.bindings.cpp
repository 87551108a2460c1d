#include "Runtime/Export/Resources/Resources.bindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Export/Resources/ResourceServices.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
using namespace Marshalling;

IResourceManager* ResourcesFor(const char* operation, ScriptingExceptionPtr* exception)
{
    IResourceManager* resources = GetIResourceManager();
    if (resources == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return resources;
}

IResourceOperations* OperationsFor(const char* operation, ScriptingExceptionPtr* exception)
{
    IResourceOperations* operations = GetIResourceOperations();
    if (operations == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return operations;
}

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// What one entry of the resources table yields for the requested class: the object itself, or the
// first component of that class of a game object; null for nothing. The component query's exception
// is left in the slot.
ScriptingObjectPtr Yield(IResourceManager& resources, const ResourceEntry& entry, ScriptingClassPtr klass,
                         ScriptingSystemTypeObjectPtr type, ScriptingExceptionPtr* exception)
{
    const int32_t id = entry.instanceID;
    if (id == 0 || (Object::IDToPointer(id) == nullptr && !resources.IsObjectAvailable(id)))
        return ScriptingObjectPtr();
    resources.PreloadDependencies(id);
    Object* object = InstanceIDToObject(id);
    if (object == nullptr)
        return ScriptingObjectPtr();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper != nullptr && klass != nullptr &&
        scripting_class_has_parent(scripting_object_get_class(wrapper), klass))
        return wrapper;
    GameObject* gameObject = dynamic_object_cast<GameObject>(object);
    if (gameObject == nullptr)
        return ScriptingObjectPtr();
    ScriptingGetComponentsArgs args;
    args.gameObject = gameObject;
    args.type = type;
    args.firstOnly = true;
    args.includeInactive = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args, exception);
}

ScriptingObjectPtr WrapForScripts(AsyncOperation* operation, ScriptingClassPtr managedClass)
{
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, managedClass);
    if (managed == nullptr && operation != nullptr)
        operation->Release();
    return managed;
}

core::string PathOrEmpty(const char* path)
{
    return ConvertSeparatorsToOxlenCopy(core::string(path != nullptr ? path : ""));
}

// The script's ids for `count` of them: refused when the array holds fewer (or is missing).
const int32_t* ScriptIDs(ScriptingArrayPtr ids, int count, ScriptingExceptionPtr* exception)
{
    if (ids == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("instanceIDs");
        return nullptr;
    }
    if (scripting_array_length_safe(ids) < uint32_t(count))
    {
        *exception = Scripting::CreateArgumentException("instanceCount %d is larger than the %u instance ids given.",
                                                        count, scripting_array_length_safe(ids));
        return nullptr;
    }
    return static_cast<const int32_t*>(scripting_array_element_ptr(ids, 0, sizeof(int32_t)));
}

// static Object[] ResourcesAPIInternal.FindObjectsOfTypeAll(Type type)
ScriptingBackendNativeArrayPtrOpaque*
ResourcesAPIInternal_CUSTOM_FindObjectsOfTypeAll(ScriptingBackendNativeObjectPtrOpaque* type)
{
    OXLEN_SCRIPTING_GUARD("FindObjectsOfTypeAll");
    return Resources_Bindings::FindObjectsOfTypeAll(type).GetBackendPointer();
}

// static Object ResourcesAPIInternal.Load(string path, Type systemTypeInstance)
ScriptingBackendNativeObjectPtrOpaque* ResourcesAPIInternal_CUSTOM_Load(ScriptingBackendNativeStringPtrOpaque* path_,
                                                                        ScriptingBackendNativeObjectPtrOpaque* type)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Load");
    ScriptingObjectPtr result;
    {
        StringMarshaller path(path_);
        StoreReference(result, Resources_Bindings::Load(path.GetCStringOrNull(), type, &exception));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static Object[] ResourcesAPIInternal.LoadAll(string path, Type systemTypeInstance)
ScriptingBackendNativeArrayPtrOpaque* ResourcesAPIInternal_CUSTOM_LoadAll(ScriptingBackendNativeStringPtrOpaque* path_,
                                                                          ScriptingBackendNativeObjectPtrOpaque* type)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("LoadAll");
    ScriptingArrayPtr result;
    {
        StringMarshaller path(path_);
        const dynamic_array<PPtr<Object>> objects =
            Resources_Bindings::LoadAll(path.GetCStringOrNull(), type, &exception);
        if (!exception.IsSet() || !objects.empty())
        {
            StoreReference(result,
                           scripting_array_new(GetCoreScriptingClasses().object, sizeof(void*), objects.size()));
            for (size_t i = 0; i < objects.size(); ++i)
                Scripting::SetScriptingArrayObjectElementImpl(result, int(i),
                                                              Scripting::ScriptingWrapperFor(objects[i]));
        }
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static ResourceRequest ResourcesAPIInternal.LoadAsyncInternal(string path, Type type)
ScriptingBackendNativeObjectPtrOpaque*
ResourcesAPIInternal_CUSTOM_LoadAsyncInternal(ScriptingBackendNativeStringPtrOpaque* path_,
                                              ScriptingBackendNativeObjectPtrOpaque* type)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("LoadAsyncInternal");
    ScriptingObjectPtr result;
    {
        StringMarshaller path(path_);
        StoreReference(result, Resources_Bindings::LoadAsyncInternal(path.GetCStringOrNull(), type, &exception));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static AsyncOperation Resources.UnloadUnusedAssets()
ScriptingBackendNativeObjectPtrOpaque* Resources_CUSTOM_UnloadUnusedAssets()
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("UnloadUnusedAssets");
    ScriptingObjectPtr result;
    StoreReference(result, Resources_Bindings::UnloadUnusedAssets(&exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static Object Resources.GetBuiltinResource(Type type, string path)
ScriptingBackendNativeObjectPtrOpaque* Resources_CUSTOM_GetBuiltinResource(ScriptingBackendNativeObjectPtrOpaque* type,
                                                                           ScriptingBackendNativeStringPtrOpaque* path_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetBuiltinResource");
    ScriptingObjectPtr result;
    {
        StringMarshaller path(path_);
        StoreReference(result, Resources_Bindings::GetBuiltinResource(type, path.GetCStringOrNull(), &exception));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static void ResourcesAPIInternal.UnloadAsset(Object assetToUnload)
void ResourcesAPIInternal_CUSTOM_UnloadAsset(ScriptingBackendNativeObjectPtrOpaque* asset)
{
    OXLEN_SCRIPTING_GUARD("UnloadAsset");
    Resources_Bindings::UnloadAsset(ScriptingObjectPtr(asset));
}

// static void Resources.UnloadAssetImplResourceManager(Object assetToUnload)
void Resources_CUSTOM_UnloadAssetImplResourceManager(ScriptingBackendNativeObjectPtrOpaque* asset)
{
    OXLEN_SCRIPTING_GUARD("UnloadAssetImplResourceManager");
    Resources_Bindings::UnloadAsset(ScriptingObjectPtr(asset));
}

// static Object Resources.InstanceIDToObject(int instanceID)
ScriptingBackendNativeObjectPtrOpaque* Resources_CUSTOM_InstanceIDToObject(int instanceID)
{
    OXLEN_SCRIPTING_GUARD("InstanceIDToObject");
    return Scripting::GetScriptingWrapperForInstanceID(instanceID).GetBackendPointer();
}

// static void Resources.InstanceIDToObjectList(int[] instanceIDs, int instanceCount, List<Object> objects)
void Resources_CUSTOM_InstanceIDToObjectList(ScriptingBackendNativeArrayPtrOpaque* instanceIDs, int instanceCount,
                                             ScriptingBackendNativeObjectPtrOpaque* objects)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("InstanceIDToObjectList");
    Resources_Bindings::InstanceIDToObjectList(ScriptingArrayPtr(instanceIDs), instanceCount,
                                               ScriptingObjectPtr(objects), &exception);
    RaiseIfSet(exception);
}

// static void Resources.InstanceIDsToValidArray_Internal(int[] instanceIDs, int instanceCount, bool[] validArray)
void Resources_CUSTOM_InstanceIDsToValidArray_Internal(ScriptingBackendNativeArrayPtrOpaque* instanceIDs,
                                                       int instanceCount, ScriptingBackendNativeArrayPtrOpaque* valid)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("InstanceIDsToValidArray_Internal");
    Resources_Bindings::InstanceIDsToValidArray(ScriptingArrayPtr(instanceIDs), instanceCount, ScriptingArrayPtr(valid),
                                                &exception);
    RaiseIfSet(exception);
}

const InternalCallEntry kResourcesBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.ResourcesAPIInternal::FindObjectsOfTypeAll",
                        ResourcesAPIInternal_CUSTOM_FindObjectsOfTypeAll),
    OXLEN_INTERNAL_CALL("OxlenEngine.ResourcesAPIInternal::Load", ResourcesAPIInternal_CUSTOM_Load),
    OXLEN_INTERNAL_CALL("OxlenEngine.ResourcesAPIInternal::LoadAll", ResourcesAPIInternal_CUSTOM_LoadAll),
    OXLEN_INTERNAL_CALL("OxlenEngine.ResourcesAPIInternal::LoadAsyncInternal",
                        ResourcesAPIInternal_CUSTOM_LoadAsyncInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.ResourcesAPIInternal::UnloadAsset", ResourcesAPIInternal_CUSTOM_UnloadAsset),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::UnloadUnusedAssets", Resources_CUSTOM_UnloadUnusedAssets),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::UnloadAssetImplResourceManager",
                        Resources_CUSTOM_UnloadAssetImplResourceManager),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::GetBuiltinResource", Resources_CUSTOM_GetBuiltinResource),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::InstanceIDToObject", Resources_CUSTOM_InstanceIDToObject),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::InstanceIDToObjectList", Resources_CUSTOM_InstanceIDToObjectList),
    OXLEN_INTERNAL_CALL("OxlenEngine.Resources::InstanceIDsToValidArray_Internal",
                        Resources_CUSTOM_InstanceIDsToValidArray_Internal),
};
} // namespace

core::string ConvertSeparatorsToOxlenCopy(const core::string& path)
{
    core::string copy(path);
    ConvertSeparatorsToOxlen(copy);
    return copy;
}

bool StartsWithPath(const core::string& path, const core::string& prefix)
{
    size_t pathLength = path.size();
    size_t prefixLength = prefix.size();
    if (pathLength != 0 && path[pathLength - 1] == '/')
        --pathLength;
    if (prefixLength != 0 && prefix[prefixLength - 1] == '/')
        --prefixLength;
    if (pathLength < prefixLength)
        return false;
    if (prefixLength == 0)
        return true;
    for (size_t i = 0; i < prefixLength; ++i)
    {
        if (path[i] != '/' && ToLowerAscii(path[i]) != ToLowerAscii(prefix[i]))
            return false;
    }
    if (pathLength == prefixLength)
        return true;
    return path[prefixLength] == '/' || prefix[prefixLength - 1] == '/';
}

namespace Resources_Bindings
{
ScriptingArrayPtr FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    return Scripting::FindObjectsOfType(type, Scripting::kFindAnything, Scripting::kExcludeInactive,
                                        Scripting::kFindSortedByInstanceID);
}

ScriptingObjectPtr Load(const char* path, ScriptingSystemTypeObjectPtr type, ScriptingExceptionPtr* exception)
{
    IResourceManager* resources = ResourcesFor("Resources.Load", exception);
    if (resources == nullptr)
        return ScriptingObjectPtr();
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    dynamic_array<ResourceEntry> entries(kMemTempAlloc);
    resources->GetPathRange(PathOrEmpty(path), entries);
    for (const ResourceEntry& entry : entries)
    {
        ScriptingObjectPtr yielded = Yield(*resources, entry, klass, type, exception);
        if (exception->IsSet())
            return ScriptingObjectPtr();
        if (yielded != nullptr)
            return yielded;
    }
    return ScriptingObjectPtr();
}

dynamic_array<PPtr<Object>> LoadAll(const char* path, ScriptingSystemTypeObjectPtr type,
                                    ScriptingExceptionPtr* exception)
{
    dynamic_array<PPtr<Object>> objects(kMemDynamicArray);
    IResourceManager* resources = ResourcesFor("Resources.LoadAll", exception);
    if (resources == nullptr)
        return objects;
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    const core::string folder = PathOrEmpty(path);
    dynamic_array<ResourceEntry> entries(kMemTempAlloc);
    resources->GetAll(entries);
    for (const ResourceEntry& entry : entries)
    {
        if (!StartsWithPath(entry.path, folder))
            continue;
        ScriptingObjectPtr yielded = Yield(*resources, entry, klass, type, exception);
        if (exception->IsSet())
            return objects;
        if (yielded != nullptr)
            objects.push_back(PPtr<Object>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(yielded))));
    }
    return objects;
}

ScriptingObjectPtr LoadAsyncInternal(const char* path, ScriptingSystemTypeObjectPtr, ScriptingExceptionPtr* exception)
{
    IResourceOperations* operations = OperationsFor("Resources.LoadAsync", exception);
    if (operations == nullptr)
        return ScriptingObjectPtr();
    return WrapForScripts(operations->LoadResource(PathOrEmpty(path)), GetCoreScriptingClasses().resourceRequest);
}

ScriptingObjectPtr UnloadUnusedAssets(ScriptingExceptionPtr* exception)
{
    IResourceOperations* operations = OperationsFor("Resources.UnloadUnusedAssets", exception);
    if (operations == nullptr)
        return ScriptingObjectPtr();
    return WrapForScripts(operations->CreateUnloadUnusedAssetsOperation(true, false),
                          GetCoreScriptingClasses().asyncOperation);
}

ScriptingObjectPtr GetBuiltinResource(ScriptingSystemTypeObjectPtr type, const char* path,
                                      ScriptingExceptionPtr* exception)
{
    if (type == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("type");
        return ScriptingObjectPtr();
    }
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    if (builtins == nullptr)
    {
        *exception = Scripting::CreateUnavailableOperationException("Resources.GetBuiltinResource");
        return ScriptingObjectPtr();
    }
    return builtins->GetScriptingBuiltinResource(type, core::string_ref(path != nullptr ? path : ""), exception);
}

void UnloadAsset(ScriptingObjectPtr asset)
{
    if (Object* object = Object::IDToPointer(Scripting::GetInstanceIDFor(asset)))
        Scripting::UnloadAssetFromScripting(object);
}

void InstanceIDToObjectList(ScriptingArrayPtr ids, int count, ScriptingObjectPtr list, ScriptingExceptionPtr* exception)
{
    if (list == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("objects");
        return;
    }
    const int32_t found = count > 0 ? count : 0;
    const int32_t* instanceIDs = found > 0 ? ScriptIDs(ids, found, exception) : nullptr;
    if (exception->IsSet())
        return;
    ScriptingArrayPtr items = ResizeManagedList(list, GetCoreScriptingClasses().object, sizeof(void*), uint32_t(found));
    for (int32_t i = 0; i < found; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(items, i,
                                                      Scripting::GetScriptingWrapperForInstanceID(instanceIDs[i]));
}

void InstanceIDsToValidArray(ScriptingArrayPtr ids, int count, ScriptingArrayPtr valid,
                             ScriptingExceptionPtr* exception)
{
    if (count <= 0)
        return;
    const int32_t* instanceIDs = ScriptIDs(ids, count, exception);
    if (instanceIDs == nullptr)
        return;
    if (valid == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("validArray");
        return;
    }
    if (scripting_array_length_safe(valid) < uint32_t(count))
    {
        *exception = Scripting::CreateArgumentException("instanceCount %d is larger than the %u results given.", count,
                                                        scripting_array_length_safe(valid));
        return;
    }
    PersistentManager* manager = GetPersistentManagerPtr();
    bool* results = static_cast<bool*>(scripting_array_element_ptr(valid, 0, sizeof(bool)));
    for (int i = 0; i < count; ++i)
    {
        const int32_t id = instanceIDs[i];
        results[i] =
            id != 0 && (Object::IDToPointer(id) != nullptr || (manager != nullptr && manager->IsObjectAvailable(id)));
    }
}
} // namespace Resources_Bindings

InternalCallTable GetResourcesBindings()
{
    return MakeInternalCallTable(kResourcesBindings);
}
