#include "Runtime/Export/Scripting/Component.bindings.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Scripting/InstanceCall.h"

namespace
{
using namespace Marshalling;
using Self = ScriptingBackendNativeObjectPtrOpaque*;
using ManagedString = ScriptingBackendNativeStringPtrOpaque*;

// The component's game object; null, with the null-object exception for the component, without one.
GameObject* GameObjectOrRefusal(Oxlen::Component& component, Self self, ScriptingExceptionPtr& exception)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        exception = Scripting::CreateNullExceptionObject(ScriptingObjectPtr(self));
    return gameObject;
}

// bool enabled { get; set; }
unsigned char Behaviour_CUSTOM_get_enabled(Self self)
{
    return CallOnInstance<Behaviour>("get_enabled", self,
                                     [&](Behaviour& behaviour, ScriptingExceptionPtr&) -> unsigned char
                                     { return behaviour.GetEnabled(); });
}
void Behaviour_CUSTOM_set_enabled(Self self, unsigned char value)
{
    CallOnInstance<Behaviour>("set_enabled", self,
                              [&](Behaviour& behaviour, ScriptingExceptionPtr&) { behaviour.SetEnabled(value != 0); });
}

// bool isActiveAndEnabled { get; }: registered with its update managers.
unsigned char Behaviour_CUSTOM_get_isActiveAndEnabled(Self self)
{
    return CallOnInstance<Behaviour>("get_isActiveAndEnabled", self,
                                     [&](Behaviour& behaviour, ScriptingExceptionPtr&) -> unsigned char
                                     { return behaviour.IsAddedToManager(); });
}

// Transform transform { get; }: the game object's first component.
ScriptingBackendNativeObjectPtrOpaque* Component_CUSTOM_get_transform(Self self)
{
    return CallOnInstance<Oxlen::Component>(
        "get_transform", self,
        [&](Oxlen::Component& component, ScriptingExceptionPtr& exception)
        {
            GameObject* gameObject = component.GetGameObjectPtr();
            if (gameObject == nullptr)
            {
                exception = Scripting::CreateOxlenException("The component is not attached to any game object!");
                return ScriptingObjectPtr();
            }
            return Scripting::ScriptingWrapperFor(gameObject->GetComponentPtrAtIndex(0));
        });
}

// GameObject gameObject { get; }
ScriptingBackendNativeObjectPtrOpaque* Component_CUSTOM_get_gameObject(Self self)
{
    return CallOnInstance<Oxlen::Component>("get_gameObject", self,
                                            [&](Oxlen::Component& component, ScriptingExceptionPtr&)
                                            { return Scripting::ScriptingWrapperFor(component.GetGameObjectPtr()); });
}

// Component GetComponent(string type): an engine type of exactly that name, else a script class.
ScriptingBackendNativeObjectPtrOpaque* Component_CUSTOM_GetComponent(Self self, ManagedString type_)
{
    return CallOnInstance<Oxlen::Component>(
        "GetComponent", self,
        [&](Oxlen::Component& component, ScriptingExceptionPtr& exception)
        {
            StringMarshaller type(type_);
            GameObject* gameObject = GameObjectOrRefusal(component, self, exception);
            return gameObject != nullptr ? Scripting::GetScriptingWrapperOfComponentOfGameObject(*gameObject, type)
                                         : ScriptingObjectPtr();
        });
}

// The three messages by name through the component's game object; the options have no effect.
template <void (*Send)(GameObject&, const char*, ScriptingObjectPtr)>
void SendMessageCall(const char* member, Self self, ManagedString methodName_, Self value)
{
    CallOnInstance<Oxlen::Component>(member, self,
                                     [&](Oxlen::Component& component, ScriptingExceptionPtr& exception)
                                     {
                                         StringMarshaller methodName(methodName_);
                                         if (GameObject* gameObject = GameObjectOrRefusal(component, self, exception))
                                             Send(*gameObject, methodName.GetString().c_str(),
                                                  ScriptingObjectPtr(value));
                                     });
}
void Component_CUSTOM_SendMessageUpwards(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::SendScriptingMessageUpwards>("SendMessageUpwards", self, methodName, value);
}
void Component_CUSTOM_SendMessage(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::SendScriptingMessage>("SendMessage", self, methodName, value);
}
void Component_CUSTOM_BroadcastMessage(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::BroadcastScriptingMessage>("BroadcastMessage", self, methodName, value);
}

const InternalCallEntry kComponentBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Behaviour::get_enabled", Behaviour_CUSTOM_get_enabled),
    OXLEN_INTERNAL_CALL("OxlenEngine.Behaviour::set_enabled", Behaviour_CUSTOM_set_enabled),
    OXLEN_INTERNAL_CALL("OxlenEngine.Behaviour::get_isActiveAndEnabled", Behaviour_CUSTOM_get_isActiveAndEnabled),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::get_transform", Component_CUSTOM_get_transform),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::get_gameObject", Component_CUSTOM_get_gameObject),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::GetComponent", Component_CUSTOM_GetComponent),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::SendMessageUpwards", Component_CUSTOM_SendMessageUpwards),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::SendMessage", Component_CUSTOM_SendMessage),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::BroadcastMessage", Component_CUSTOM_BroadcastMessage),
};
} // namespace

InternalCallTable GetComponentBindings()
{
    return MakeInternalCallTable(kComponentBindings);
}
