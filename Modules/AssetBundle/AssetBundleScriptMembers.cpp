// The members of AssetBundle that scripts call: their refusals, then the native loads and unloads.
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleUnloadOperation.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
constexpr const char* kUnloadedMessage = "This method should not be used after the AssetBundle has been unloaded.";

ScriptingClassPtr RequestedClass(ScriptingSystemTypeObjectPtr type)
{
    return type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
}
} // namespace

bool AssetBundle::RefuseLoad(ScriptingExceptionPtr* exception) const
{
    if (m_IsStreamedSceneAssetBundle)
        *exception =
            Scripting::CreateInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
    else if (m_IsUnloaded)
        *exception = Scripting::CreateInvalidOperationException("%s", kUnloadedMessage);
    else
        return false;
    return true;
}

bool AssetBundle::RefuseUnload(ScriptingExceptionPtr* exception) const
{
    if (!m_IsUnloaded)
        return false;
    *exception = Scripting::CreateInvalidOperationException("%s", kUnloadedMessage);
    return true;
}

Object* AssetBundle::LoadAsset_Internal(const core::string& name, ScriptingSystemTypeObjectPtr type,
                                        ScriptingExceptionPtr* exception)
{
    if (RefuseLoad(exception))
        return nullptr;
    return LoadNamedObjectFromAssetBundle(*this, name, RequestedClass(type));
}

AssetBundleLoadAssetOperation* AssetBundle::LoadAssetAsync_Internal(const core::string& name,
                                                                    ScriptingSystemTypeObjectPtr type,
                                                                    ScriptingExceptionPtr* exception)
{
    if (RefuseLoad(exception))
        return nullptr;
    return AssetBundleLoadAssetOperation::LoadAsset(*this, name, RequestedClass(type), false);
}

dynamic_array<Object*> AssetBundle::LoadAssetWithSubAssets_Internal(const core::string& name,
                                                                    ScriptingSystemTypeObjectPtr type,
                                                                    ScriptingExceptionPtr* exception)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    if (!RefuseLoad(exception))
        LoadAssetWithSubAssetFromAssetBundle(*this, name, RequestedClass(type), objects);
    return objects;
}

AssetBundleLoadAssetOperation* AssetBundle::LoadAssetWithSubAssetsAsync_Internal(const core::string& name,
                                                                                 ScriptingSystemTypeObjectPtr type,
                                                                                 ScriptingExceptionPtr* exception)
{
    if (RefuseLoad(exception))
        return nullptr;
    return AssetBundleLoadAssetOperation::LoadAsset(*this, name, RequestedClass(type), true);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects, ScriptingExceptionPtr* exception)
{
    if (RefuseUnload(exception))
        return;
    m_IsUnloaded = true;
    UnloadAssetBundle(*this, unloadAllLoadedObjects, true);
}

AssetBundleUnloadOperation* AssetBundle::UnloadAsync(bool unloadAllLoadedObjects, ScriptingExceptionPtr* exception)
{
    if (RefuseUnload(exception))
        return nullptr;
    m_IsUnloaded = true;
    return AssetBundleUnloadOperation::Unload(*this, unloadAllLoadedObjects);
}
