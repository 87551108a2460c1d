// Which ancestor of a managed class extends an engine component class: the one nearest to the
// managed Component that carries ExtensionOfNativeClassAttribute. Answers are cached per class,
// nulls included, from the first query until the scripting classes are cleaned up, and emptied
// before every unload of the managed domain. Script class caches are built on the loading thread
// too, so the cache is locked.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
typedef core::hash_map<uintptr_t, ScriptingClassPtr> AncestorCache;

Mutex s_AncestorMutex;
AncestorCache* s_AncestorCache = nullptr;

void EmptyAncestorCache()
{
    Mutex::AutoLock lock(s_AncestorMutex);
    if (s_AncestorCache != nullptr)
        s_AncestorCache->clear();
}

void CreateAncestorCache()
{
    Mutex::AutoLock lock(s_AncestorMutex);
    if (s_AncestorCache != nullptr)
        return;
    s_AncestorCache = OXLEN_NEW(AncestorCache, kMemAncestorCache)(kMemHashMap);
    GlobalCallbacks::Get().beforeDomainUnload.Register(EmptyAncestorCache);
}

void DestroyAncestorCache()
{
    Mutex::AutoLock lock(s_AncestorMutex);
    if (s_AncestorCache == nullptr)
        return;
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(EmptyAncestorCache);
    s_AncestorCache->clear();
    OXLEN_DELETE(s_AncestorCache, kMemAncestorCache);
}

uintptr_t KeyOf(ScriptingClassPtr klass)
{
    return ~reinterpret_cast<uintptr_t>(klass);
}

ScriptingClassPtr OldestAttributedAncestor(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr oldest = nullptr;
    if (core.extensionOfNativeClassAttribute == nullptr)
        return nullptr;
    for (ScriptingClassPtr current = klass; current != nullptr && current != core.component;
         current = scripting_class_get_parent(current))
    {
        if (scripting_class_has_attribute(current, core.extensionOfNativeClassAttribute))
            oldest = current;
    }
    return oldest;
}
} // namespace

ScriptingClassPtr IManagedObjectHost::FindOldestAncestorExtendingANativeClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    Mutex::AutoLock lock(s_AncestorMutex);
    if (s_AncestorCache == nullptr)
    {
        CreateAncestorCache();
        SetupModuleScriptingClasses(CreateAncestorCache, DestroyAncestorCache);
    }
    const auto found = s_AncestorCache->find(KeyOf(klass));
    if (found != s_AncestorCache->end())
        return found->second;
    ScriptingClassPtr oldest = OldestAttributedAncestor(klass);
    s_AncestorCache->insert(KeyOf(klass), oldest);
    return oldest;
}

bool IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr component = GetCoreScriptingClasses().component;
    if (klass == nullptr || component == nullptr || !scripting_class_is_subclass_of(klass, component))
        return false;
    return FindOldestAncestorExtendingANativeClass(klass) != nullptr;
}
