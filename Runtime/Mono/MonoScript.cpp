#include "Runtime/Mono/MonoScript.h"

#include <type_traits>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/Hash128Transfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(MonoScript, 115);

namespace
{
// The flag every field of the stored form carries.
constexpr TransferMetaFlags kScriptFieldFlags = TransferMetaFlags(0x10);

profiling::Marker s_RebuildFromAwakeMarker(profiling::kProfilerCategoryScripts, "Script RebuildFromAwake", 0);
profiling::Marker s_ReleaseMarker(profiling::kProfilerCategoryScripts, "MonoScript.Release", 0);
profiling::Marker s_RenewMarker(profiling::kProfilerCategoryScripts, "MonoScript.Renew", 0);
} // namespace

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

const ConstVariantRef* MonoScript::RegisterAttributes(size_t& count)
{
    static const HasNoReferencesAttribute noReferences;
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(noReferences)};
    count = 1;
    return attributes;
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's payload is not part of a script: the named object's fields come first.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(7);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldFlags);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kScriptFieldFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldFlags);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Bit 2: AwakeFromLoadThreaded has rebuilt already, on the loading thread.
    if ((mode & 2) != 0)
        return;
    RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    RebuildFromAwake();
}

void MonoScript::MainThreadCleanup()
{
    m_ScriptCache.reset();
    Super::MainThreadCleanup();
}

void MonoScript::RebuildFromAwake()
{
    ProfilerMarkerScope sample(s_RebuildFromAwakeMarker);
    const ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return;
    // Nested classes are stored as "Outer/Inner": the lookup follows the enclosing classes.
    Rebuild(OptionalType(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str()));
}

void MonoScript::Rebuild(ScriptingClassPtr scriptClass)
{
    Release();
    if (scriptClass != nullptr)
        Renew(scriptClass);
}

void MonoScript::Release()
{
    ProfilerMarkerScope sample(s_ReleaseMarker);
    m_ScriptCache.reset();
}

void MonoScript::Renew(ScriptingClassPtr scriptClass)
{
    ProfilerMarkerScope sample(s_RenewMarker);
    if (scriptClass == nullptr)
        return;
    m_ScriptCache = FindOrCreateMonoScriptCache(scriptClass, this, m_ExecutionOrder);
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptClass : nullptr;
}

MonoScriptType MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kMonoScriptUnresolved;
}

core::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return core::string(m_ClassName, kMemTempAlloc);
    core::string name(m_Namespace, kMemTempAlloc);
    name += ".";
    name += m_ClassName;
    return name;
}

void MonoScript::Initialize(core::string_ref className, core::string_ref nameSpace, core::string_ref assemblyName)
{
    m_ClassName.assign(className.data(), className.size());
    m_Namespace.assign(nameSpace.data(), nameSpace.size());
    m_AssemblyName.assign(assemblyName.data(), assemblyName.size());
    m_PropertiesHash.Reset();
}

void MonoScript::Initialize(ScriptingClassPtr scriptClass)
{
    core::string assemblyName(kMemTempAlloc);
    core::string nameSpace(kMemTempAlloc);
    core::string className(kMemTempAlloc);
    GetScriptClassIdComponents(scriptClass, assemblyName, nameSpace, className);
    Initialize(className, nameSpace, assemblyName);
}

void AppendNestedClassName(ScriptingClassPtr scriptClass, core::string& out)
{
    if (ScriptingClassPtr outer = scripting_class_get_declaring_type(scriptClass))
    {
        AppendNestedClassName(outer, out);
        out += "/";
    }
    out += scripting_class_get_name(scriptClass);
}

void GetClassNamespace(ScriptingClassPtr scriptClass, core::string& out)
{
    ScriptingClassPtr outermost = scriptClass;
    while (ScriptingClassPtr outer = scripting_class_get_declaring_type(outermost))
        outermost = outer;
    out = scripting_class_get_namespace(outermost);
}

void GetScriptClassIdComponents(ScriptingClassPtr scriptClass, core::string& assemblyName, core::string& nameSpace,
                                core::string& className)
{
    GetClassNamespace(scriptClass, nameSpace);
    assemblyName = scripting_class_get_assemblyname(scriptClass);
    className.clear();
    AppendNestedClassName(scriptClass, className);
}

core::string BuildScriptClassId(ScriptingClassPtr scriptClass)
{
    core::string assemblyName(kMemTempAlloc);
    core::string nameSpace(kMemTempAlloc);
    core::string className(kMemTempAlloc);
    GetScriptClassIdComponents(scriptClass, assemblyName, nameSpace, className);
    core::string id(kMemTempAlloc);
    id.reserve(assemblyName.size() + nameSpace.size() + className.size() + 2);
    id += assemblyName;
    id += ":";
    id += nameSpace;
    id += ":";
    id += className;
    return id;
}
