#include "Runtime/Mono/APIUpdating/APIUpdating.h"

#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/ConcurrentCache.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace APIUpdating
{
namespace
{
struct TypeKeyHash
{
    uint32_t operator()(ScriptingClassPtr klass) const
    {
        const uint64_t handle = uint64_t(reinterpret_cast<uintptr_t>(klass));
        return uint32_t(handle ^ (handle >> 32)) * 2654435761u;
    }
};
struct TypeKeyEquality
{
    bool operator()(ScriptingClassPtr a, ScriptingClassPtr b) const { return a == b; }
};

constexpr size_t kExpectedEntries = 64;
// Visited classes as the complements of their handles.
typedef std::set<uintptr_t, std::less<uintptr_t>, stl_allocator<uintptr_t, kMemTempAllocId>> VisitedSet;

ConcurrentCache<Caching::FQNKey, ScriptingClassPtr, Caching::FQNKey::HashGenerator,
                std::equal_to<Caching::FQNKey>>* s_FqnCache = nullptr;
// The resolution of a class asked about; `known` tells a cached null (a redirection to a class
// that is missing) from a class not asked about yet.
struct Resolution
{
    ScriptingClassPtr klass;
    bool known;
};
ConcurrentCache<ScriptingClassPtr, Resolution, TypeKeyHash, TypeKeyEquality>* s_TypeMap = nullptr;

bool s_FqnCacheReady = false;
ScriptingClassPtr s_ObsoleteAttribute = nullptr;
ScriptingClassPtr s_MovedFromAttribute = nullptr;
ScriptingMethodPtr s_GetMovedFromAttributeDataForType = nullptr;
ScriptingMethodPtr s_GetObsoleteTypeRedirection = nullptr;

void LookUpAttributesAndHelpers()
{
    if (s_ObsoleteAttribute != nullptr && s_MovedFromAttribute != nullptr)
        return;
    s_ObsoleteAttribute = scripting_class_from_fullname("mscorlib.dll", "System", "ObsoleteAttribute");
    s_MovedFromAttribute =
        scripting_class_from_fullname("OxlenEngine.dll", "OxlenEngine.Scripting.APIUpdating", "MovedFromAttribute");
    if (const CoreScriptingClasses* core = GetCoreScriptingClassesPtr())
    {
        s_GetMovedFromAttributeDataForType = core->apiUpdaterRuntimeHelpersGetMovedFromAttributeDataForType;
        s_GetObsoleteTypeRedirection = core->apiUpdaterRuntimeHelpersGetObsoleteTypeRedirection;
    }
}

// Calls one of the two helpers with the class's type object; its three out strings.
bool InvokeHelper(ScriptingMethodPtr method, ScriptingClassPtr klass, core::string (&parts)[3], bool (&given)[3])
{
    if (method == nullptr)
        return false;
    ScriptingObjectPtr outs[3];
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(ScriptingObjectPtr(scripting_class_get_object(klass)));
    for (ScriptingObjectPtr& out : outs)
        invocation.Arguments().AddOutObject(&out);
    ScriptingExceptionPtr exception;
    if (!invocation.Invoke<bool>(&exception))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        given[i] = outs[i] != nullptr;
        if (given[i])
            parts[i] = scripting_cpp_string_for(outs[i].ToScriptingString());
    }
    return true;
}

ScriptingClassPtr Resolve(ScriptingClassPtr klass, VisitedSet& visited)
{
    if (klass == nullptr)
        return nullptr;
    if (s_TypeMap != nullptr)
    {
        const Resolution known = s_TypeMap->Find(klass);
        if (known.known)
            return known.klass;
    }
    ScriptingClassPtr cached = nullptr;
    LookUpAttributesAndHelpers();
    if (s_ObsoleteAttribute == nullptr || !scripting_class_has_attribute(klass, s_ObsoleteAttribute))
    {
        cached = klass;
    }
    else
    {
        ScriptingClassPtr redirected = Caching::GetClassRedirectionFromObsoleteAttribute(klass);
        if (redirected == nullptr)
        {
            cached = nullptr;
        }
        else if (visited.count(~reinterpret_cast<uintptr_t>(redirected)) != 0)
        {
            ErrorStringMsg("[Obsolete] attribute redirection chain contains a loop with already visited type: %s",
                           scripting_class_get_name(redirected));
            return klass;
        }
        else
        {
            visited.insert(~reinterpret_cast<uintptr_t>(redirected));
            if (redirected == klass)
                cached = klass;
            else if (scripting_class_has_attribute(redirected, s_ObsoleteAttribute))
                cached = Resolve(redirected, visited);
            else
                cached = redirected;
        }
    }
    if (s_TypeMap != nullptr)
        s_TypeMap->Insert(klass, Resolution{cached, true});
    return cached;
}
} // namespace

namespace Caching
{
uint32_t FQNKey::HashGenerator::operator()(const FQNKey& key) const
{
    uint64_t hash = CityHash64(key.nameSpace.c_str(), key.nameSpace.size());
    hash = CityHash64WithSeed(key.assemblyName.c_str(), key.assemblyName.size(), hash);
    hash = CityHash64WithSeed(key.className.c_str(), key.className.size(), hash);
    return uint32_t(hash ^ (hash >> 32));
}

void RefreshFQNCache()
{
    LookUpAttributesAndHelpers();
    if (s_FqnCacheReady || s_FqnCache == nullptr)
        return;
    ScriptingManager* manager = GetScriptingManager();
    if (s_MovedFromAttribute != nullptr && manager != nullptr)
    {
        for (int i = 0; i < manager->GetAssemblyCount(); ++i)
        {
            ScriptingImagePtr image = manager->GetImage(i);
            if (image == nullptr)
                continue;
            for (size_t c = 0; c < scripting_image_get_class_count(image); ++c)
            {
                ScriptingClassPtr klass = scripting_image_get_class(image, c);
                if (!scripting_class_has_attribute(klass, s_MovedFromAttribute))
                    continue;
                core::string parts[3];
                bool given[3] = {};
                if (!InvokeHelper(s_GetMovedFromAttributeDataForType, klass, parts, given))
                    continue;
                FQNKey key{given[1] ? parts[1] : core::string(scripting_class_get_namespace(klass)),
                           given[0] ? parts[0] : core::string(scripting_class_get_assemblyname(klass)),
                           given[2] ? parts[2] : core::string(scripting_class_get_name(klass))};
                s_FqnCache->Insert(key, klass);
            }
        }
    }
    s_FqnCacheReady = true;
}

ScriptingClassPtr GetClassRedirectionFromObsoleteAttribute(ScriptingClassPtr klass)
{
    LookUpAttributesAndHelpers();
    core::string parts[3];
    bool given[3] = {};
    if (!InvokeHelper(s_GetObsoleteTypeRedirection, klass, parts, given))
        return klass;
    return scripting_class_from_fullname(parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
}

void Reset()
{
    s_FqnCacheReady = false;
    s_ObsoleteAttribute = nullptr;
    s_MovedFromAttribute = nullptr;
    s_GetMovedFromAttributeDataForType = nullptr;
    s_GetObsoleteTypeRedirection = nullptr;
    if (s_FqnCache != nullptr)
        s_FqnCache->Clear(false, false);
    if (s_TypeMap != nullptr)
        s_TypeMap->Clear(false, false);
}

void OnRuntimeInitialized(void*)
{
    if (s_FqnCache == nullptr)
        s_FqnCache = OXLEN_NEW(std::remove_pointer_t<decltype(s_FqnCache)>, kMemAPIUpdating)(kMemAPIUpdating,
                                                                                            kExpectedEntries, true);
    if (s_TypeMap == nullptr)
        s_TypeMap = OXLEN_NEW(std::remove_pointer_t<decltype(s_TypeMap)>, kMemAPIUpdating)(kMemAPIUpdating,
                                                                                          kExpectedEntries, true);
    s_FqnCacheReady = false;
    CallbackArray& domainUnload = GlobalCallbacks::Get().domainUnloadComplete;
    if (!domainUnload.IsRegistered(&Reset))
        domainUnload.Register(&Reset);
}

void OnRuntimeUninitialized(void*)
{
    GlobalCallbacks::Get().domainUnloadComplete.Unregister(&Reset);
    s_FqnCacheReady = false;
    if (s_FqnCache != nullptr)
        OXLEN_DELETE(s_FqnCache, kMemAPIUpdating);
    if (s_TypeMap != nullptr)
        OXLEN_DELETE(s_TypeMap, kMemAPIUpdating);
}
} // namespace Caching

namespace Queries
{
ScriptingClassPtr ResolveTypeFromName(const char* assemblyName, const char* nameSpace, const char* className)
{
    if (!s_FqnCacheReady)
        Caching::RefreshFQNCache();
    if (s_FqnCache != nullptr)
    {
        const Caching::FQNKey key{core::string(nameSpace), core::string(assemblyName), core::string(className)};
        if (ScriptingClassPtr moved = s_FqnCache->Find(key))
            return ResolvePotentialyRelocatedType(moved);
    }
    if (ScriptingClassPtr klass = scripting_class_from_fullname(assemblyName, nameSpace, className))
        return ResolvePotentialyRelocatedType(klass);
    return nullptr;
}

ScriptingClassPtr ResolvePotentialyRelocatedType(ScriptingClassPtr klass)
{
    VisitedSet visited;
    return Resolve(klass, visited);
}
} // namespace Queries

namespace
{
RegisterRuntimeInitializeAndCleanup s_APIUpdatingRecord(&Caching::OnRuntimeInitialized,
                                                        &Caching::OnRuntimeUninitialized, -1001);
}
} // namespace APIUpdating
