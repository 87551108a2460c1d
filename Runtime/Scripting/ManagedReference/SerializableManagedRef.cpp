#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

void LogHostWarning(const core::string& text, const Object* host)
{
    DebugStringToFile(text.c_str(), __FILE__, __LINE__, -1, kLogModeWarning, InstanceIDOf(host));
}

// The live script asset of the id, without loading; the caller holds the object lock's read side.
MonoScript* LiveScript(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
}

// "Namespace.Class", or the class name alone in the global namespace.
core::string QualifiedClassName(ScriptingClassPtr klass)
{
    core::string name(scripting_class_get_namespace(klass), kMemTempAlloc);
    if (!name.empty())
        name += '.';
    name += scripting_class_get_name(klass);
    return name;
}
} // namespace

SerializableManagedRef::SerializableManagedRef() : m_Script(0), m_Registry(nullptr) {}

// A host that skipped its threaded clean-up does not leak its registry.
SerializableManagedRef::~SerializableManagedRef()
{
    ThreadedCleanup();
}

core::string SerializableManagedRef::GetDisplayName(Object* host)
{
    return GetScriptFullClassName();
}

bool SerializableManagedRef::WillBeDestroyed(Object* host)
{
    return true;
}

void SerializableManagedRef::ReleaseMonoInstance(Object* host)
{
    if (IsNotNull(host))
        SetInstance(host, ScriptingObjectPtr());
    ReleaseScriptCache();
}

void SerializableManagedRef::RebuildMonoInstanceFromScriptChange(Object* host, ScriptingClassPtr klass,
                                                                 ScriptingObjectPtr instance)
{
    RebuildMonoInstance(host, klass, instance, PPtr<MonoScript>(m_Script));
}

void SerializableManagedRef::DoScriptRebuildWarning(Object* host) {}

bool SerializableManagedRef::CanAssignScript(Object* host, MonoScript* script) const
{
    return true;
}

int SerializableManagedRef::GetTransferMask(Object* host)
{
    return 0;
}

bool SerializableManagedRef::IsManagedClassCompatible(MonoScript* script, ScriptingClassPtr klass)
{
    const MonoScriptType type = script->GetScriptType();
    if (type == kMonoScriptAbstractClass)
    {
        ErrorStringMsg("Can not create instance of abstract class '%s'.", scripting_class_get_name(klass));
        return false;
    }
    if (type == kMonoScriptWrongBase || type >= 0)
        return true;
    ErrorStringMsg("Incompatible class %s : can't be instantiated.", scripting_class_get_name(klass));
    return false;
}

bool SerializableManagedRef::IsValidScriptType(Object* host, MonoScriptType type)
{
    return type == kMonoScriptWrongBase || type >= 0;
}

void SerializableManagedRef::DeflatingObject(Object* host)
{
    if (m_Registry != nullptr)
        m_Registry->Clear();
}

void SerializableManagedRef::SetScriptCache(std::shared_ptr<MonoScriptCache>& cache)
{
    m_ScriptCache = cache;
}

void SerializableManagedRef::MainThreadCleanup(Object* host)
{
    ReleaseMonoInstance(host);
}

void SerializableManagedRef::ThreadedCleanup()
{
    if (m_Registry != nullptr)
        OXLEN_DELETE(m_Registry, kMemSerialization);
}

void SerializableManagedRef::ReleaseScriptCache()
{
    std::shared_ptr<MonoScriptCache> none;
    SetScriptCache(none);
}

ScriptingClassPtr SerializableManagedRef::GetClass() const
{
    const std::shared_ptr<MonoScriptCache> cache = m_ScriptCache;
    return cache != nullptr ? cache->scriptClass : nullptr;
}

MonoScriptType SerializableManagedRef::GetScriptType() const
{
    const std::shared_ptr<MonoScriptCache> cache = m_ScriptCache;
    return cache != nullptr ? cache->scriptType : kMonoScriptUnresolved;
}

int SerializableManagedRef::GetExecutionOrder() const
{
    const std::shared_ptr<MonoScriptCache> cache = m_ScriptCache;
    return cache != nullptr ? cache->executionOrder : 0;
}

void SerializableManagedRef::SetScript(Object* host, MonoScript* script, ScriptingObjectPtr instance)
{
    const int32_t scriptID = InstanceIDOf(script);
    if (scriptID == m_Script)
    {
        DoScriptRebuildWarning(host);
        return;
    }
    ScriptingClassPtr klass = nullptr;
    if (script != nullptr && CanAssignScript(host, script))
    {
        m_Script = scriptID;
        MonoScript* assigned = PPtr<MonoScript>(scriptID);
        klass = assigned != nullptr ? assigned->GetClass() : nullptr;
    }
    else
    {
        m_Script = 0;
    }
    RebuildMonoInstanceFromScriptChange(host, klass, instance);
}

void SerializableManagedRef::SetScript(Object* host, int32_t scriptInstanceID, ScriptingObjectPtr instance)
{
    if (scriptInstanceID == m_Script)
    {
        DoScriptRebuildWarning(host);
        return;
    }
    MonoScript* script = PPtr<MonoScript>(scriptInstanceID);
    ScriptingClassPtr klass = nullptr;
    if (CanAssignScript(host, script))
    {
        m_Script = scriptInstanceID;
        klass = script != nullptr ? script->GetClass() : nullptr;
    }
    else
    {
        m_Script = 0;
    }
    RebuildMonoInstanceFromScriptChange(host, klass, instance);
}

void SerializableManagedRef::SetClass(Object* host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        DoScriptRebuildWarning(host);
        return;
    }
    if (MonoScript* script = FindMonoScriptFromClass(klass))
        SetScript(host, script, instance);
    else
        RebuildMonoInstanceFromScriptChange(host, klass, instance);
}

MonoScript* SerializableManagedRef::FindMonoScriptFromClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManager();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
    if (script == nullptr || !IsManagedClassCompatible(script, klass))
        return nullptr;
    if (script->GetClass() != nullptr)
        return script;
    ErrorStringMsg("Instance of %s couldn't be created. All script needs to successfully compile first!",
                   scripting_class_get_name(klass));
    return nullptr;
}

void SerializableManagedRef::SetupScriptingCache(Object* host, ScriptingClassPtr klass, MonoScript* script)
{
    std::shared_ptr<MonoScriptCache> cache =
        script != nullptr ? FindOrCreateMonoScriptCache(script->GetClass(), host, script->GetExecutionOrder())
                          : FindOrCreateMonoScriptCache(klass, host, 0);
    SetScriptCache(cache);
}

void SerializableManagedRef::RebuildMonoInstance(Object* host, ScriptingClassPtr klass, ScriptingObjectPtr instance,
                                                 MonoScript* script)
{
    ReleaseMonoInstance(host);
    SetupScriptingCache(host, klass, script);
    if (!IsValidScriptType(host, GetScriptType()))
    {
        if (IsWorldPlaying())
            LogHostWarning(FormatScriptTypeError(), host);
        return;
    }
    ScriptingClassPtr scriptClass = GetClass();
    if (scriptClass == nullptr)
        return;
    if (instance != nullptr)
    {
        Scripting::ConnectScriptingWrapperToObject(instance, host);
        return;
    }
    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(host);
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr created =
        scripting_oxlen_engine_object_new_and_invoke_default_constructor(scriptClass, host, &exception);
    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(nullptr);
    if (exception.IsSet())
        Scripting::LogException(exception, host, nullptr, true);
    if (created == nullptr && IsWorldPlaying())
        LogHostWarning(Format("The script '%s' could not be instantiated!", GetScriptFullClassName().c_str()), host);
}

core::string SerializableManagedRef::GetScriptFullClassName() const
{
    AutoObjectLockForRead lock;
    if (MonoScript* script = LiveScript(m_Script))
        return core::string(script->GetScriptFullClassName());
    ScriptingClassPtr klass = GetClass();
    return klass != nullptr ? QualifiedClassName(klass) : core::string(kMemTempAlloc);
}

core::string SerializableManagedRef::GetScriptClassName() const
{
    AutoObjectLockForRead lock;
    if (MonoScript* script = LiveScript(m_Script))
        return core::string(script->GetScriptClassName());
    ScriptingClassPtr klass = GetClass();
    return core::string(klass != nullptr ? scripting_class_get_name(klass) : "", kMemTempAlloc);
}

void SerializableManagedRef::SetScriptingDataFrom(Object* host, const SerializableManagedRef& other)
{
    if (other.m_Script != 0 && other.GetScriptType() != kMonoScriptNoClass)
        SetScript(host, other.m_Script, ScriptingObjectPtr());
    else
        SetClass(host, other.GetClass(), ScriptingObjectPtr());
}

ScriptingMethodPtr SerializableManagedRef::FindMethod(Object* host, const char* name)
{
    if (IsNull(host))
        return nullptr;
    return scripting_class_get_method_from_name_filter(GetClass(), name, -1,
                                                       ScriptingMethodFiltering::kInstanceMethodsOnly, nullptr);
}

bool SerializableManagedRef::CallMethod(Object* host, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(GetInstance(host), method);
    invocation.objectInstanceIDContextForException = InstanceIDOf(host);
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    return !exception.IsSet();
}

bool SerializableManagedRef::CallMethod(Object* host, const char* name)
{
    ScriptingMethodPtr method = scripting_class_get_method_from_name_filter(
        GetClass(), name, -1, ScriptingMethodFiltering::kMethodsWithoutParametersOnly, nullptr);
    if (method == nullptr)
        return false;
    CallMethod(host, method);
    return true;
}

ManagedReferencesRegistry* SerializableManagedRef::GetManagedReferencesRegistry(bool create)
{
    if (m_Registry == nullptr && create)
        m_Registry = OXLEN_NEW(ManagedReferencesRegistry, kMemSerialization)(false);
    return m_Registry;
}
