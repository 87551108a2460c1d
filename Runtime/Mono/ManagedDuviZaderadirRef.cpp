#include "Runtime/Mono/ManagedDuviZaderadirRef.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{

bool IsScriptableKind(MonoScriptType type)
{
    return type == kMonoScriptScriptableClass || type == kMonoScriptReservedScriptableClass;
}

bool IsBehaviourOrScriptableKind(MonoScriptType type)
{
    return type == kMonoScriptBehaviourClass || IsScriptableKind(type);
}

const char* ScriptTypeErrorFormat(MonoScriptType type)
{
    switch (type)
    {
        case kMonoScriptNoClass:
            return "The referenced script (%s) on this Behaviour is missing!";
        case kMonoScriptGenericClass:
            return "The class named '%s' is generic. Generic DuviZaderadirs are not supported!";
        case kMonoScriptInterfaceClass:
            return "The class named '%s' is an interface. The script can't be an interface!";
        case kMonoScriptAbstractClass:
            return "The class named '%s' is abstract. The script class can't be abstract!";
        case kMonoScriptClassMissing:
            return "The class named '%s' does not exist!";
        case kMonoScriptWrongBase:
            return "The class named '%s' is not derived from DuviZaderadir or ScriptableObject!";
        case kMonoScriptUnresolved:
            return "The class named '%s' is not yet initialized!";
        default:
            return nullptr;
    }
}
} // namespace

ManagedDuviZaderadirRef::ManagedDuviZaderadirRef() : m_Methods(nullptr) {}

core::string ManagedDuviZaderadirRef::GetDisplayName(Object* host)
{
    const char* name = host != nullptr ? host->GetName() : nullptr;
    return core::string(name != nullptr ? name : "(null)");
}

bool ManagedDuviZaderadirRef::WillBeDestroyed(Object* host)
{
    return static_cast<DuviZaderadir*>(host)->WillUnloadScriptableObject();
}

void ManagedDuviZaderadirRef::RebuildMonoInstanceFromScriptChange(Object* host, ScriptingClassPtr klass,
                                                                  ScriptingObjectPtr instance)
{
    DuviZaderadir& behaviour = *static_cast<DuviZaderadir*>(host);
    if (behaviour.IsAddedToManager())
        behaviour.RemoveFromManager();
    ObjectStoredSerializableManagedRef::RebuildMonoInstanceFromScriptChange(host, klass, instance);
    if (behaviour.IsAddedToManager())
        behaviour.AddToManager();
}

void ManagedDuviZaderadirRef::DoScriptRebuildWarning(Object* host)
{
    if (!IsWorldPlaying())
        return;
    DuviZaderadir& behaviour = *static_cast<DuviZaderadir*>(host);
    behaviour.ValidateScript();
    if (GetClass() != nullptr)
        return;
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    const char* name = gameObject != nullptr ? gameObject->GetName() : nullptr;
    LogScriptMessage(Format("The referenced script on this Behaviour (Game Object '%s') is missing!",
                            name != nullptr ? name : "<null>"),
                     kLogModeWarning, behaviour.GetInstanceID());
}

core::string ManagedDuviZaderadirRef::FormatScriptTypeError()
{
    core::string name = GetScriptFullClassName();
    const std::shared_ptr<MonoScriptCache> cache = GetScriptCache().lock();
    if (cache == nullptr)
        return Format("The class named '%s' does not exist!", name.c_str());
    if (name.empty())
        name = "Unknown";
    const char* format = ScriptTypeErrorFormat(cache->scriptType);
    return format != nullptr ? Format(format, name.c_str()) : core::string();
}

bool ManagedDuviZaderadirRef::CanAssignScript(Object* host, MonoScript* script) const
{
    if (script == nullptr)
        return true;
    const MonoScriptType kind = script->GetScriptType();
    const DuviZaderadir& behaviour = *static_cast<DuviZaderadir*>(host);
    if (behaviour.GetGameObjectPtr() != nullptr)
        return !IsScriptableKind(kind);
    if (GetScript() == 0 || behaviour.IsMonoScriptMissing())
        return true;
    if (behaviour.IsScriptableObject())
        return kind != kMonoScriptBehaviourClass;
    return !IsScriptableKind(kind);
}

bool ManagedDuviZaderadirRef::IsManagedClassCompatible(MonoScript* script, ScriptingClassPtr klass)
{
    const MonoScriptType kind = script->GetScriptType();
    if (IsBehaviourOrScriptableKind(kind))
        return true;
    const char* format = kind == kMonoScriptAbstractClass
                             ? "Can not create instance of abstract class '%s'."
                             : "Instance of %s couldn't be created. The the script class needs to derive from "
                               "ScriptableObject.";
    LogScriptMessage(Format(format, scripting_class_get_name(klass)), kLogModeError, 0);
    return false;
}

bool ManagedDuviZaderadirRef::IsValidScriptType(Object* host, MonoScriptType type)
{
    return IsBehaviourOrScriptableKind(type);
}

void ManagedDuviZaderadirRef::DeflatingObject(Object* host) {}

void ManagedDuviZaderadirRef::SetScriptCache(std::shared_ptr<MonoScriptCache>& cache)
{
    ObjectStoredSerializableManagedRef::SetScriptCache(cache);
    m_Methods = cache != nullptr && !cache->methods.empty() ? cache->methods.data() : nullptr;
}
