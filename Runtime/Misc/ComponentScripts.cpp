#include "Runtime/Misc/ComponentScripts.h"

#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/StringComparison.h"

using Oxlen::Component;
using Oxlen::Type;

namespace
{
void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

bool IsEngineNamespace(const char* nameSpace)
{
    constexpr char kEngine[] = "OxlenEngine";
    constexpr size_t kLength = sizeof(kEngine) - 1;
    return StrIEquals(nameSpace, kEngine) || (strncmp(nameSpace, kEngine, kLength) == 0 && nameSpace[kLength] == '.');
}
} // namespace

bool HostsManagedScript(const Type* type)
{
    return HasAttribute<ManagedObjectHostAttribute>(type);
}

bool FindScriptOfClass(ScriptingClassPtr klass, ScriptOfClass& script)
{
    IScriptComponent* scripts = GetIScriptComponent();
    return scripts != nullptr && klass != nullptr && scripts->FindScriptOfClass(klass, script);
}

bool ValidateScriptComponent(const ScriptOfClass& script, core::string* error)
{
    const char* name = script.className.c_str();
    const char* format = nullptr;
    switch (script.scriptType)
    {
        case 0:
        case 3:
            return true;
        case -1:
            format = "Script %s has not finished compilation yet. Please wait until compilation of the script has "
                     "finished and try again.";
            break;
        case -3:
            format = "Can't add script behaviour '%s'. The scripts file name does not match the name of the class "
                     "defined in the script!";
            break;
        case -4:
            format = "Can't add script behaviour '%s'. The script class can't be abstract!";
            break;
        case -5:
            format = "Can't add script behaviour '%s'. The script can't be an interface!";
            break;
        case -6:
            format = "Can't add script behaviour '%s'. Generic DuviZaderadirs are not supported!";
            break;
        default:
            format = "Can't add script behaviour '%s'. The script needs to derive from DuviZaderadir!";
            break;
    }
    SetError(error, Format(format, name));
    return false;
}

bool CanAddScript(const GameObject& go, ScriptingClassPtr scriptClass, const char* scriptName, core::string* error)
{
    ScriptingClassPtr base = ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(scriptClass);
    if (base == nullptr)
        return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(go.GetComponentPtrAtIndex(i));
        ScriptingClassPtr existing = host != nullptr ? host->GetClass() : nullptr;
        if (!IsClassOrSubclass(existing, base))
            continue;
        const char* existingName = scripting_class_get_name(existing);
        if (existing == base)
            SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                   scriptName, go.GetName(), existingName));
        else
            SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\n"
                                   "A GameObject can only contain one '%s' component.",
                                   scriptName, go.GetName(), existingName, scripting_class_get_name(base)));
        return false;
    }
    return true;
}

ScriptingClassPtr ManagedClassOf(const Type* type, ScriptingClassPtr scriptClass)
{
    if (scriptClass != nullptr)
        return scriptClass;
    const ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->ClassForNativeType(type) : nullptr;
}

bool IsClassOrSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}

bool IsComponentSubclassOfMonoClass(Component& component, ScriptingClassPtr klass)
{
    const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(&component);
    return IsClassOrSubclass(ManagedClassOf(component.GetType(), host != nullptr ? host->GetClass() : nullptr), klass);
}

bool HasComponentOfManagedClass(const GameObject& go, ScriptingClassPtr klass)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsComponentSubclassOfMonoClass(*component, klass))
            return true;
    }
    return false;
}

bool ResolveManagedRequirement(ScriptingClassPtr requirement, const Type*& type, ScriptingClassPtr& scriptClass)
{
    if (IsEngineNamespace(scripting_class_get_namespace(requirement)))
    {
        const Type* engineType = Type::FindTypeByName(scripting_class_get_name(requirement));
        if (engineType != nullptr && engineType->IsDerivedFrom(TypeOf<Component>()))
        {
            type = engineType;
            scriptClass = nullptr;
            return true;
        }
    }
    ScriptOfClass script;
    if (!FindScriptOfClass(requirement, script))
        return false;
    ScriptingClassPtr native = IManagedObjectHost::FindOldestAncestorExtendingANativeClass(requirement);
    const Type* hostType = native != nullptr ? Type::FindTypeByName(scripting_class_get_name(native)) : nullptr;
    if (hostType == nullptr)
        return false;
    type = hostType;
    scriptClass = requirement;
    return true;
}

void AssignScript(Component& component, ScriptingClassPtr scriptClass)
{
    IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(&component);
    if (host == nullptr)
        return;
    ScriptOfClass script;
    if (FindScriptOfClass(scriptClass, script))
        host->SetScript(script.instanceID, ScriptingObjectPtr());
    else
        host->SetClass(scriptClass, ScriptingObjectPtr());
}
