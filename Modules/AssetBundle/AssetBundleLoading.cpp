#include "Modules/AssetBundle/AssetBundleLoading.h"

#include <algorithm>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/RTTI.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
profiling::Marker s_LoadAssetMarker(profiling::kProfilerCategoryLoading, "AssetBundle.LoadAsset", 0);

bool TypeFitsClass(const Oxlen::Type* type, ScriptingClassPtr requestedClass)
{
    if (requestedClass == nullptr)
        return true;
    ScriptingClassPtr typeClass = Scripting::ScriptingWrapperClassForNativeType(type);
    return typeClass != nullptr && scripting_class_has_parent(typeClass, requestedClass);
}

// Ids of objects not in memory now, ascending, each once.
void PreparePreloadAssets(dynamic_array<int32_t>& ids)
{
    {
        AutoObjectLockForRead lock;
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](int32_t id) { return Object::IDToPointer(id) != nullptr; }),
                  ids.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The scripts of the closure first, so that the objects hosting them find their classes; then all.
void LoadPreloadClosure(AssetBundle& bundle, const dynamic_array<int32_t>& ids)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    PersistentManager& persistentManager = GetPersistentManager();
    dynamic_array<int32_t> scripts(ids, kMemTempAlloc);
    manager.CollectPreloadDataDependencies(&bundle, bundle.m_Dependencies, scripts, true);
    persistentManager.LoadObjects(scripts.data(), int(scripts.size()));
    dynamic_array<int32_t> everything(ids, kMemTempAlloc);
    manager.CollectPreloadDataDependencies(&bundle, bundle.m_Dependencies, everything, false);
    persistentManager.LoadObjects(everything.data(), int(everything.size()));
}

void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range range, ScriptingClassPtr requestedClass,
                               dynamic_array<Object*>& out, bool stopAtFirst)
{
    ProfilerMarkerScope sample(s_LoadAssetMarker);
    dynamic_array<int32_t> preload(kMemTempAlloc);
    dynamic_array<PPtr<Object>> candidates(kMemTempAlloc);
    GetRequiredPreloadAssets(bundle, range, requestedClass, stopAtFirst, preload, candidates);
    PreparePreloadAssets(preload);
    LoadPreloadClosure(bundle, preload);
    for (const PPtr<Object>& candidate : candidates)
    {
        Object* object = InstanceIDToObject(candidate.GetInstanceID());
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(candidate.GetInstanceID());
        if (IsObjectOfManagedClass(object, requestedClass))
            out.push_back(object);
    }
}
} // namespace

bool IsObjectOfManagedClass(Object* object, ScriptingClassPtr requestedClass)
{
    if (object == nullptr)
        return false;
    if (requestedClass == nullptr)
        return true;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    return wrapper != nullptr && scripting_class_has_parent(scripting_object_get_class(wrapper), requestedClass);
}

void GetRequiredPreloadAssets(const AssetBundle& bundle, AssetBundle::range range, ScriptingClassPtr requestedClass,
                              bool stopAtFirst, dynamic_array<int32_t>& preloadIDs,
                              dynamic_array<PPtr<Object>>& candidates)
{
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetBundle::AssetInfo& info = it->second;
        const Oxlen::Type* type = bundle.GetAssetType(info.asset.GetInstanceID());
        if (type == nullptr || type->produceFunction == nullptr || type->isAbstract)
            continue;
        const bool byClass = TypeFitsClass(type, requestedClass);
        // A host of script objects knows its real managed class only once it is loaded.
        if (!byClass && !HasAttribute<ManagedObjectHostAttribute>(type))
            continue;
        candidates.push_back(info.asset);
        bundle.AppendPreloadRange(info, preloadIDs);
        if (stopAtFirst && byClass)
            return;
    }
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requestedClass)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), requestedClass, objects, true);
    return objects.empty() ? nullptr : objects[0];
}

void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name,
                                          ScriptingClassPtr requestedClass, dynamic_array<Object*>& out)
{
    const AssetBundle::range range = name.empty() ? bundle.GetAll() : bundle.GetPathRange(name);
    ProcessAssetBundleEntries(bundle, range, requestedClass, out, false);
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    const AssetBundle::AssetInfo& main = bundle.m_MainAsset;
    const int32_t mainID = main.asset.GetInstanceID();
    if (Object* loaded = InstanceIDToObject(mainID); loaded != nullptr)
        return loaded;
    if (main.preloadSize == 0 && mainID == 0)
        return nullptr;
    AssetBundleManager& manager = GetAssetBundleManager();
    PersistentManager& persistentManager = GetPersistentManager();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    bundle.AppendPreloadRange(main, ids);
    dynamic_array<int32_t> scripts(ids, kMemTempAlloc);
    manager.CollectPreloadDataDependencies(&bundle, bundle.m_Dependencies, scripts, true);
    persistentManager.LoadObjects(scripts.data(), int(scripts.size()));
    Object* object = mainID != 0 ? ReadObjectFromPersistentManager(mainID) : nullptr;
    manager.CollectPreloadDataDependencies(&bundle, bundle.m_Dependencies, ids, false);
    persistentManager.LoadObjects(ids.data(), int(ids.size()));
    return object;
}
