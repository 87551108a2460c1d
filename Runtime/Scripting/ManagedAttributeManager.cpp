#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/AttributeScanner.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
ManagedAttributeManager* s_Manager = nullptr;

typedef core::hash_map<ScriptingClassPtr, dynamic_array<ScriptingClassPtr>> RequiredComponentDataMap;
typedef core::hash_map<ScriptingClassPtr, int> DefaultExecutionOrderMap;
typedef core::hash_map<ScriptingClassPtr, ScriptingClassPtr> DisallowingClassMap;

// The caches, made on first use and freed by CleanupClass.
struct AttributeCaches
{
    RequiredComponentDataMap requiredComponents{kMemScriptingNativeRuntime};
    DefaultExecutionOrderMap executionOrders{kMemScriptingNativeRuntime};
    DisallowingClassMap disallowingClasses{kMemScriptingNativeRuntime};
};
AttributeCaches* s_Caches = nullptr;

AttributeCaches& Caches()
{
    if (s_Caches == nullptr)
        s_Caches = OXLEN_NEW(AttributeCaches, kMemScriptingNativeRuntime);
    return *s_Caches;
}

RequiredComponentDataMap& RequiredComponentData()
{
    return Caches().requiredComponents;
}

DefaultExecutionOrderMap& DefaultExecutionOrders()
{
    return Caches().executionOrders;
}

DisallowingClassMap& ParentTypesDisallowingMultipleInclusion()
{
    return Caches().disallowingClasses;
}

profiling::Marker s_RequiredComponentsMarker(profiling::kProfilerCategoryScripts, "Scripting.GetRequiredComponents",
                                             profiling::Marker::kFlagNone);
profiling::Marker s_ExecutionOrderMarker(profiling::kProfilerCategoryScripts, "Scripting.GetDefaultExecutionOrder",
                                         profiling::Marker::kFlagNone);
profiling::Marker s_DisallowingMarker(profiling::kProfilerCategoryScripts,
                                      "Scripting.GetParentTypeDisallowingMultipleInclusion",
                                      profiling::Marker::kFlagNone);

AttributeScannerQuery QueryFor(ScriptingClassPtr attributeClass)
{
    AttributeScannerQuery query;
    query.Add(attributeClass);
    return query;
}

void ClearMapsCallback()
{
    ManagedAttributeManager::ClearMaps();
}
} // namespace

void ManagedAttributeManager::InitializeClass()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = OXLEN_NEW_AUTOLABEL(ManagedAttributeManager, kMemManagedAttributeManager, "Managers",
                                    "ManagedAttributeManager");
    GlobalCallbacks::Get().initialDomainReloadingComplete.Register(&ClearMapsCallback);
}

void ManagedAttributeManager::CleanupClass()
{
    if (s_Manager == nullptr)
        return;
    GlobalCallbacks::Get().initialDomainReloadingComplete.Unregister(&ClearMapsCallback);
    OXLEN_DELETE(s_Manager, kMemManagedAttributeManager);
    if (s_Caches != nullptr)
        OXLEN_DELETE(s_Caches, kMemScriptingNativeRuntime);
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_Manager;
}

void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    ProfilerMarkerScope sample(s_RequiredComponentsMarker);
    out.clear();
    RequiredComponentDataMap& cache = RequiredComponentData();
    RequiredComponentDataMap::iterator cached = cache.find(klass);
    if (cached != cache.end())
    {
        out = cached->second;
        return;
    }
    ScriptingClassPtr requireComponent = GetCoreScriptingClasses().requireComponent;
    const AttributeScannerQuery query = QueryFor(requireComponent);
    const BaseAttributeFieldReader readers[] = {BaseAttributeFieldReader(requireComponent, "m_Type0"),
                                                BaseAttributeFieldReader(requireComponent, "m_Type1"),
                                                BaseAttributeFieldReader(requireComponent, "m_Type2")};
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        AttributeScanner scanner(current, query, kMemScriptingNativeRuntime);
        while (AttributeCollectionInfo* match = scanner.Next())
        {
            match->AllocAttributesArrayIfNeeded();
            for (int64_t i = 0; i < match->count; ++i)
            {
                AttributeInfo info = {int(i), match};
                for (const BaseAttributeFieldReader& reader : readers)
                {
                    ScriptingSystemTypeObjectPtr type = reader.ReadScriptingSystemTypeObject(info);
                    ScriptingClassPtr required =
                        type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
                    if (required != nullptr)
                        out.push_back(required);
                }
            }
        }
    }
    cache.insert(klass, out);
}

int ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    ProfilerMarkerScope sample(s_ExecutionOrderMarker);
    DefaultExecutionOrderMap& cache = DefaultExecutionOrders();
    DefaultExecutionOrderMap::iterator cached = cache.find(klass);
    if (cached != cache.end())
        return cached->second;
    int order = 0;
    // Without the optional attribute class no class declares an order.
    if (ScriptingClassPtr attribute = GetCoreScriptingClasses().defaultExecutionOrder)
    {
        const BaseAttributeFieldReader reader(attribute, "m_Order");
        AttributeScanner scanner(klass, QueryFor(attribute), kMemScriptingNativeRuntime);
        if (AttributeCollectionInfo* match = scanner.Next())
        {
            AttributeInfo info = {0, match};
            order = reader.ReadInt32(info);
        }
    }
    cache.insert(klass, order);
    return order;
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ProfilerMarkerScope sample(s_DisallowingMarker);
    DisallowingClassMap& cache = ParentTypesDisallowingMultipleInclusion();
    DisallowingClassMap::iterator cached = cache.find(klass);
    if (cached != cache.end())
        return cached->second;
    ScriptingClassPtr disallowing = nullptr;
    const AttributeScannerQuery query = QueryFor(GetCoreScriptingClasses().disallowMultipleComponent);
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        AttributeScanner scanner(current, query, kMemScriptingNativeRuntime);
        if (scanner.Next() != nullptr)
            disallowing = current;
    }
    cache.insert(klass, disallowing);
    return disallowing;
}

void ManagedAttributeManager::ClearMaps()
{
    if (s_Caches == nullptr)
        return;
    RequiredComponentData().clear();
    DefaultExecutionOrders().clear();
    ParentTypesDisallowingMultipleInclusion().clear();
}
