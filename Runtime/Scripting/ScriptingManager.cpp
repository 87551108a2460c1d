#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingNamespaces.h"
#include "Runtime/Utilities/FormatString.h"

// Value types of other modules that scripts see as classes of their own.
class Collision;
class Collision2D;

namespace
{
const char* const kSearchedNamespaces[] = {
    kEngineNameSpace,
    kEngineAudioNameSpace,
    kEngineDirectorNameSpace,
    kEngineDirectorAudioNameSpace,
    kEngine2DNameSpace,
    kEngineAINameSpace,
    kEngineProfilingNameSpace,
    kEngineVRNameSpace,
    kEngineRenderingNameSpace,
    kEngineExperimentalRenderingNameSpace,
    kEngineAnimationsNameSpace,
    kEngineTilemapNameSpace,
    kEditorExperimental2DNameSpace,
    kEngineVideoNameSpace,
    kEngineVFXNameSpace,
};
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_ClassOfNativeType(label), m_ScriptCaches(label),
      m_NativeTypeOfClass(std::less<ScriptingClassPtr>(),
                          stl_allocator<std::pair<ScriptingClassPtr, const Oxlen::Type*>, kMemManagerId>(label)),
      m_Images(label),
      m_ScriptHashes(std::less<Hash128>(), stl_allocator<std::pair<Hash128, Hash128>, kMemManagerId>(label)),
      m_TypeHashes(std::less<const Oxlen::Type*>(),
                   stl_allocator<std::pair<const Oxlen::Type*, Hash128>, kMemManagerId>(label))
{
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == this)
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
}

void ScriptingManager::RebuildNativeTypeToScriptingClass()
{
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    TypeOf<Object>()->FindAllDerivedClasses(types, Oxlen::kAllTypes);
    m_ClassOfNativeType.clear_dealloc();
    m_ClassOfNativeType.resize_initialized(static_cast<size_t>(RTTI::GetRuntimeTypes().count), nullptr);
    m_NativeTypeOfClass.clear();
    ScriptingClassPtr engineObject = scripting_class_from_fullname(kEngineAssemblyName, kEngineNameSpace, "Object");
    for (const Oxlen::Type* type : types)
    {
        ScriptingClassPtr own = FindScriptingClassForNativeType(type, engineObject);
        ScriptingClassPtr klass = own;
        for (const Oxlen::Type* base = type; klass == nullptr && base != TypeOf<Object>();)
        {
            base = base->GetBaseClass();
            if (base == nullptr)
                break;
            klass = FindScriptingClassForNativeType(base, engineObject);
        }
        if (type->GetRuntimeTypeIndex() < m_ClassOfNativeType.size())
            m_ClassOfNativeType[type->GetRuntimeTypeIndex()] = klass;
        if (own != nullptr)
        {
            m_NativeTypeOfClass.push_unsorted(own, type);
            scripting_class_set_oxlenclassinformation(own, type);
        }
    }
    const struct
    {
        ScriptingClassPtr klass;
        const Oxlen::Type* type;
    } extras[] = {
        {FindScriptingClassForClassName("Collision", "Physics"), TypeOf<Collision>()},
        {FindScriptingClassForClassName("Collision2D", "Physics2D"), TypeOf<Collision2D>()},
        {m_CommonClasses.boolean, TypeOf<bool>()},
        {m_CommonClasses.int32, TypeOf<int>()},
        {m_CommonClasses.floatSingle, TypeOf<float>()},
    };
    for (const auto& extra : extras)
    {
        if (extra.klass != nullptr)
            m_NativeTypeOfClass.push_unsorted(extra.klass, extra.type);
    }
    // Ordered by the handles' values; the first pair appended for a class wins.
    m_NativeTypeOfClass.sort_clear_duplicates();
}

ScriptingClassPtr ScriptingManager::ClassForNativeType(const Oxlen::Type* type) const
{
    const uint32_t index = type != nullptr ? type->GetRuntimeTypeIndex() : RTTI::kUnassignedTypeIndex;
    return index < m_ClassOfNativeType.size() ? m_ClassOfNativeType[index] : nullptr;
}

const Oxlen::Type* ScriptingManager::NativeTypeForScriptingClass(ScriptingClassPtr klass) const
{
    const auto found = m_NativeTypeOfClass.find(klass);
    return found != m_NativeTypeOfClass.end() ? found->second : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_object_new(klass) : ScriptingObjectPtr();
}

std::weak_ptr<MonoScriptCache> ScriptingManager::GetMonoScriptCache(long key) const
{
    const auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : std::weak_ptr<MonoScriptCache>();
}

void ScriptingManager::RegisterScriptCache(std::shared_ptr<MonoScriptCache>& cache)
{
    const long key = cache->classKey;
    const auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end())
        m_ScriptCaches.insert(key, std::weak_ptr<MonoScriptCache>(cache));
    else if (found->second.expired())
        found->second = cache;
}

void ScriptingManager::NotifyScriptCacheRelease(long key)
{
    m_ScriptCaches.erase(key);
}

int ScriptingManager::GetAssemblyCount() const
{
    return static_cast<int>(GetScriptingAssemblies().names.size());
}

core::string ScriptingManager::GetAssemblyName(int index) const
{
    const dynamic_array<core::string>& names = GetScriptingAssemblies().names;
    if (index < 0 || static_cast<size_t>(index) >= m_Images.size() || m_Images[index] == nullptr ||
        static_cast<size_t>(index) >= names.size())
        return core::string(kMemString);
    return core::string(names[index].c_str(), kMemString);
}

int ScriptingManager::GetAssemblyType(int index) const
{
    const dynamic_array<int>& types = GetScriptingAssemblies().types;
    if (index < 0 || static_cast<size_t>(index) >= types.size())
        return ScriptingAssemblies::kNoAssembly;
    return types[index];
}

ScriptingImagePtr ScriptingManager::GetImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Images.size())
        return nullptr;
    return m_Images[index];
}

void ScriptingManager::SetScriptingAssemblies(const ScriptingAssemblies& assemblies)
{
    ScriptingAssemblies& global = GetScriptingAssemblies();
    global.names = assemblies.names;
    global.types = assemblies.types;
}

Hash128 ScriptingManager::GetHashOfScript(const Hash128& key) const
{
    const auto found = m_ScriptHashes.find(key);
    return found != m_ScriptHashes.end() ? found->second : Hash128();
}

Hash128 ScriptingManager::GetHashOfType(const Oxlen::Type* type) const
{
    const auto found = m_TypeHashes.find(type);
    return found != m_TypeHashes.end() ? found->second : Hash128();
}

ScriptingManager* GetScriptingManager()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

ScriptingClassPtr FindScriptingClassForClassName(const char* className, const char* moduleName)
{
    const core::string assembly = Format("OxlenEngine.%sModule.dll", moduleName);
    for (const char* nameSpace : kSearchedNamespaces)
    {
        if (ScriptingClassPtr klass = scripting_class_from_fullname(assembly.c_str(), nameSpace, className))
            return klass;
    }
    return nullptr;
}

ScriptingClassPtr FindScriptingClassForNativeType(const Oxlen::Type* type, ScriptingClassPtr baseClass)
{
    ScriptingClassPtr klass = FindScriptingClassForClassName(type->GetName(), type->moduleName);
    return klass != nullptr && scripting_class_is_subclass_of(klass, baseClass) ? klass : nullptr;
}

uint32_t GetScriptingArraySize(ScriptingArrayPtr array)
{
    return scripting_array_length_safe(array);
}

ScriptingObjectPtr CreateBoxedObjectFromPrimitive(int value)
{
    return scripting_value_box(GetCommonScriptingClasses().int32, &value);
}

ScriptingObjectPtr CreateBoxedObjectFromPrimitive(unsigned int value)
{
    return scripting_value_box(GetCommonScriptingClasses().uInt32, &value);
}
