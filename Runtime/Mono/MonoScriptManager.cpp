#include "Runtime/Mono/MonoScriptManager.h"

#include <cstring>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
profiling::Marker s_CollectGarbageMarker(profiling::kProfilerCategoryScripts, "MonoScriptManager.CollectGarbage", 0);

uint32_t HashText(const core::string& text)
{
    return core::hash_detail::HashBytes(text.data(), text.size());
}

bool SameText(const core::string& text, core::string_ref other)
{
    return text.size() == other.size() && std::memcmp(text.data(), other.data(), other.size()) == 0;
}

// Stored assets may name their assembly "Name.dll" in any case; the runtime reports "Name".
core::string_ref AssemblyNameWithoutDll(const core::string& name)
{
    const size_t size = name.size();
    if (size >= 4 && strncasecmp(name.data() + size - 4, ".dll", 4) == 0)
        return core::string_ref(name.data(), size - 4);
    return core::string_ref(name.data(), size);
}

// The position of the last '.', or npos.
size_t LastDot(core::string_ref name)
{
    for (size_t i = name.size(); i > 0; --i)
    {
        if (name[i - 1] == '.')
            return i - 1;
    }
    return core::string_ref::npos;
}
} // namespace

MonoScriptKey MonoScriptKey::Borrowing(core::string_ref assembly, core::string_ref space, core::string_ref name)
{
    MonoScriptKey key(kMemTempAlloc);
    key.assemblyName.assign_external(assembly);
    key.nameSpace.assign_external(space);
    key.className.assign_external(name);
    return key;
}

uint32_t MonoScriptKeyHash::operator()(const MonoScriptKey& key) const
{
    return HashText(key.assemblyName) ^ (HashText(key.nameSpace) << 1) ^ (HashText(key.className) << 2);
}

MonoScriptKeyNameOnly MonoScriptKeyNameOnly::Borrowing(core::string_ref text)
{
    MonoScriptKeyNameOnly key(kMemTempAlloc);
    key.name.assign_external(text);
    return key;
}

uint32_t MonoScriptKeyNameOnlyHash::operator()(const MonoScriptKeyNameOnly& key) const
{
    return HashText(key.name);
}

MonoScriptManager::MonoScriptManager()
    : m_ClassCache(kMemHashMap), m_NameCache(kMemHashMap), m_QualifiedNameCache(kMemHashMap)
{
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr scriptClass)
{
    // Scripts without a class would match a null class: a null class has no script.
    if (scriptClass == nullptr)
        return nullptr;
    {
        core::string assemblyName(kMemTempAlloc);
        core::string nameSpace(kMemTempAlloc);
        core::string className(kMemTempAlloc);
        GetScriptClassIdComponents(scriptClass, assemblyName, nameSpace, className);
        const auto found = m_ClassCache.find(MonoScriptKey::Borrowing(assemblyName, nameSpace, className));
        if (found != m_ClassCache.end())
        {
            if (MonoScript* script = found->second)
                return script;
        }
    }
    // By index: resolving a script may load it, and loading may list more.
    for (size_t i = 0; i < m_RuntimeScripts.size(); ++i)
    {
        const PPtr<MonoScript> reference = *(m_RuntimeScripts.begin() + i);
        MonoScript* script = reference;
        if (script == nullptr || script->GetClass() != scriptClass)
            continue;
        // A stale entry of the key stays: the scan finds its replacement every time.
        m_ClassCache.insert(MonoScriptKey(AssemblyNameWithoutDll(script->GetAssemblyName()), script->GetNameSpace(),
                                          script->GetScriptClassName(), kMemHashMap),
                            reference);
        return script;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(core::string_ref name) const
{
    if (LastDot(name) == core::string_ref::npos)
        return FindScriptByClassName(m_NameCache, m_RuntimeScripts, name);
    return FindScriptByClassNameAndNamespace(m_QualifiedNameCache, m_RuntimeScripts, name);
}

MonoScript* MonoScriptManager::FindScriptByClassName(NameCache& nameCache, const Scripts& scripts,
                                                     core::string_ref name)
{
    const auto found = nameCache.find(MonoScriptKeyNameOnly::Borrowing(name));
    if (found != nameCache.end())
        return found->second;
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        const PPtr<MonoScript> reference = *(scripts.begin() + i);
        MonoScript* script = reference;
        if (script == nullptr || !SameText(script->GetScriptClassName(), name))
            continue;
        nameCache.insert(MonoScriptKeyNameOnly(name, kMemHashMap), reference);
        return script;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindScriptByClassNameAndNamespace(NameCache& qualifiedNameCache, const Scripts& scripts,
                                                                 core::string_ref name)
{
    const auto found = qualifiedNameCache.find(MonoScriptKeyNameOnly::Borrowing(name));
    if (found != qualifiedNameCache.end())
        return found->second;
    const size_t dot = LastDot(name);
    if (dot == core::string_ref::npos)
        return nullptr;
    const core::string_ref nameSpace(name.data(), dot);
    const core::string_ref className(name.data() + dot + 1, name.size() - dot - 1);
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        const PPtr<MonoScript> reference = *(scripts.begin() + i);
        MonoScript* script = reference;
        if (script == nullptr || !SameText(script->GetNameSpace(), nameSpace) ||
            !SameText(script->GetScriptClassName(), className))
            continue;
        qualifiedNameCache.insert(MonoScriptKeyNameOnly(name, kMemHashMap), reference);
        return script;
    }
    return nullptr;
}

void MonoScriptManager::RegisterRuntimeScript(const MonoScript& script)
{
    m_RuntimeScripts.insert_one(PPtr<MonoScript>(&script));
}

void MonoScriptManager::CollectGarbage()
{
    ProfilerMarkerScope sample(s_CollectGarbageMarker);
    m_ClassCache.clear();
    m_NameCache.clear();
    m_QualifiedNameCache.clear();
    CollectGarbageIn(m_RuntimeScripts);
}

void MonoScriptManager::CollectGarbageIn(Scripts& scripts)
{
    dynamic_array<PPtr<MonoScript>> kept(kMemTempAlloc);
    kept.reserve(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        const PPtr<MonoScript> reference = *(scripts.begin() + i);
        if (reference.GetInstanceID() == 0)
            continue;
        const MonoScript* script = reference;
        if (script != nullptr && !script->IsCreatedAtRunTime())
            kept.push_back(reference);
    }
    scripts.clear();
    for (const PPtr<MonoScript>& reference : kept)
        scripts.push_unsorted(reference);
    scripts.sort_clear_duplicates();
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr scriptClass)
{
    // A null class has no names to give the asset.
    if (scriptClass == nullptr)
        return nullptr;
    Object* object = Object::Produce(TypeOf<MonoScript>(), TypeOf<MonoScript>(), 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(object);
    script->Reset();
    script->Initialize(scriptClass);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->GetMonoScriptManager().RegisterRuntimeScript(*script);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    script->SetCreatedAtRunTime(true);
    return script;
}
