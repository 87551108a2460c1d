#include "Runtime/Export/Scripting/GameObject.bindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Scripting/InstanceCall.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace
{
using namespace Marshalling;
using Self = ScriptingBackendNativeObjectPtrOpaque*;
using ManagedString = ScriptingBackendNativeStringPtrOpaque*;

constexpr int kPrimitiveTypeCount = 6;
constexpr uint64_t kAllScenesCullingMask = ~uint64_t(0);

ScriptingStringPtr NewString(const core::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size()));
}

// static GameObject CreatePrimitive(PrimitiveType type)
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_CreatePrimitive(int type)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CreatePrimitive");
    // Primitives need the built-in meshes, renderers and colliders.
    if (type >= 0 && type < kPrimitiveTypeCount)
        exception = Scripting::CreateUnavailableOperationException("GameObject.CreatePrimitive");
    RaiseIfSet(exception);
    return nullptr;
}

// Component GetComponentByName(string type)
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_GetComponentByName(Self self, ManagedString type_)
{
    return CallOnInstance<GameObject>("GetComponentByName", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&)
                                      {
                                          StringMarshaller type(type_);
                                          return Scripting::GetScriptingWrapperOfComponentOfGameObject(go, type);
                                      });
}

// Transform transform { get; }: the first component.
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_get_transform(Self self)
{
    return CallOnInstance<GameObject>("get_transform", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&)
                                      {
                                          return go.GetComponentCount() > 0
                                                     ? Scripting::ScriptingWrapperFor(go.GetComponentPtrAtIndex(0))
                                                     : ScriptingObjectPtr();
                                      });
}

// int layer { get; set; }; a layer outside 0..31 is logged by the game object and ignored.
int GameObject_CUSTOM_get_layer(Self self)
{
    return CallOnInstance<GameObject>("get_layer", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) { return go.GetLayer(); });
}
void GameObject_CUSTOM_set_layer(Self self, int layer)
{
    CallOnInstance<GameObject>("set_layer", self, [&](GameObject& go, ScriptingExceptionPtr&) { go.SetLayer(layer); });
}

// Activity: active in the hierarchy, the own flag, and the deprecated recursive setter.
unsigned char GameObject_CUSTOM_get_active(Self self)
{
    return CallOnInstance<GameObject>(
        "get_active", self, [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char { return go.IsActive(); });
}
void GameObject_CUSTOM_set_active(Self self, unsigned char value)
{
    CallOnInstance<GameObject>("set_active", self,
                               [&](GameObject& go, ScriptingExceptionPtr&) { go.SetSelfActive(value != 0); });
}
void GameObject_CUSTOM_SetActive(Self self, unsigned char value)
{
    CallOnInstance<GameObject>("SetActive", self,
                               [&](GameObject& go, ScriptingExceptionPtr&) { go.SetSelfActive(value != 0); });
}
unsigned char GameObject_CUSTOM_get_activeSelf(Self self)
{
    return CallOnInstance<GameObject>("get_activeSelf", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char
                                      { return go.IsSelfActive(); });
}
unsigned char GameObject_CUSTOM_get_activeInHierarchy(Self self)
{
    return CallOnInstance<GameObject>("get_activeInHierarchy", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char
                                      { return go.IsActive(); });
}
void GameObject_CUSTOM_SetActiveRecursively(Self self, unsigned char state)
{
    CallOnInstance<GameObject>("SetActiveRecursively", self,
                               [&](GameObject& go, ScriptingExceptionPtr&)
                               { go.SetActiveRecursivelyDeprecated(state != 0); });
}

// Static flags are an editor notion: always false, setting does nothing.
unsigned char GameObject_CUSTOM_get_isStatic(Self self)
{
    return CallOnInstance<GameObject>("get_isStatic", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char
                                      { return go.GetIsStaticDeprecated(); });
}
void GameObject_CUSTOM_set_isStatic(Self self, unsigned char value)
{
    CallOnInstance<GameObject>("set_isStatic", self,
                               [&](GameObject& go, ScriptingExceptionPtr&) { go.SetIsStaticDeprecated(value != 0); });
}
unsigned char GameObject_CUSTOM_get_isStaticBatchable(Self self)
{
    return CallOnInstance<GameObject>("get_isStaticBatchable", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char
                                      { return go.IsStaticBatchable(); });
}

// string tag { get; }: "Undefined" for a number without name.
ScriptingBackendNativeStringPtrOpaque* GameObject_CUSTOM_get_tag(Self self)
{
    return CallOnInstance<GameObject>("get_tag", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&)
                                      {
                                          const TagManager* tags = GetTagManager();
                                          const core::string name =
                                              tags != nullptr ? tags->TagToString(go.GetTag()) : core::string();
                                          return NewString(name.empty() ? core::string("Undefined") : name);
                                      });
}

// string tag { set; }: an empty or undefined name is logged and leaves the tag.
void GameObject_CUSTOM_set_tag(Self self, ManagedString tag_)
{
    CallOnInstance<GameObject>("set_tag", self,
                               [&](GameObject& go, ScriptingExceptionPtr&)
                               {
                                   StringMarshaller tag(tag_);
                                   const uint32_t number = ExtractTagErroringObject(tag, &go);
                                   if (number != TagManager::kNoTagOrLayer)
                                       go.SetTag(number);
                               });
}

// bool CompareTag(string tag): an empty or undefined name is logged and compares false.
unsigned char GameObject_CUSTOM_CompareTag(Self self, ManagedString tag_)
{
    return CallOnInstance<GameObject>("CompareTag", self,
                                      [&](GameObject& go, ScriptingExceptionPtr&) -> unsigned char
                                      {
                                          StringMarshaller tag(tag_);
                                          const uint32_t number = ExtractTagErroringObject(tag, &go);
                                          return number != TagManager::kNoTagOrLayer && number == go.GetTag();
                                      });
}

// static GameObject FindGameObjectWithTag(string tag)
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_FindGameObjectWithTag(ManagedString tag_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("FindGameObjectWithTag");
    ScriptingObjectPtr result;
    {
        StringMarshaller tag(tag_);
        const uint32_t number = ExtractTagThrowing(tag, &exception);
        if (!exception.IsSet())
            StoreReference(result, Scripting::ScriptingWrapperFor(FindGameObjectWithTag(number)));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static GameObject[] FindGameObjectsWithTag(string tag)
ScriptingBackendNativeArrayPtrOpaque* GameObject_CUSTOM_FindGameObjectsWithTag(ManagedString tag_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("FindGameObjectsWithTag");
    ScriptingArrayPtr result;
    {
        StringMarshaller tag(tag_);
        const uint32_t number = ExtractTagThrowing(tag, &exception);
        if (!exception.IsSet())
        {
            dynamic_array<GameObject*> found(kMemTempAlloc);
            FindGameObjectsWithTag(number, found);
            StoreReference(result, ArrayUnmarshaller<OxlenObjectArrayElement<GameObject>, GameObject*, true>(found));
        }
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// The three messages by name; the options have no effect.
template <void (*Send)(GameObject&, const char*, ScriptingObjectPtr)>
void SendMessageCall(const char* member, Self self, ManagedString methodName_, Self value)
{
    CallOnInstance<GameObject>(member, self,
                               [&](GameObject& go, ScriptingExceptionPtr&)
                               {
                                   StringMarshaller methodName(methodName_);
                                   Send(go, methodName.GetString().c_str(), ScriptingObjectPtr(value));
                               });
}
void GameObject_CUSTOM_SendMessageUpwards(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::SendScriptingMessageUpwards>("SendMessageUpwards", self, methodName, value);
}
void GameObject_CUSTOM_SendMessage(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::SendScriptingMessage>("SendMessage", self, methodName, value);
}
void GameObject_CUSTOM_BroadcastMessage(Self self, ManagedString methodName, Self value, int)
{
    SendMessageCall<&Scripting::BroadcastScriptingMessage>("BroadcastMessage", self, methodName, value);
}

// static GameObject Find(string name): by path from the active game objects.
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_Find(ManagedString name_)
{
    OXLEN_SCRIPTING_GUARD("Find");
    ScriptingObjectPtr result;
    {
        StringMarshaller name(name_);
        Transform* found = FindActiveTransformWithPath(name.GetString().c_str());
        if (found != nullptr)
            StoreReference(result, Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()));
    }
    return result.GetBackendPointer();
}

// The scene whose roots hold the game object's root; null without transform or scene subsystem.
IScene* SceneOf(GameObject& go)
{
    ISceneManager* scenes = GetISceneManager();
    return scenes != nullptr && go.GetTransform() != nullptr ? scenes->GetSceneOf(go) : nullptr;
}

// Scene scene { get; }: the scene's handle, 0 for none.
void GameObject_CUSTOM_get_scene_Injected(Self self, int32_t& sceneHandle)
{
    CallOnInstance<GameObject>("get_scene", self,
                               [&](GameObject& go, ScriptingExceptionPtr&)
                               {
                                   IScene* scene = SceneOf(go);
                                   sceneHandle = scene != nullptr ? scene->GetHandle() : 0;
                               });
}

// ulong sceneCullingMask { get; }: that of the game object's scene, else of the active scene; all
// scenes' bits without either.
uint64_t GameObject_CUSTOM_get_sceneCullingMask(Self self)
{
    return CallOnInstance<GameObject>("get_sceneCullingMask", self,
                                      [&](GameObject& go, ScriptingExceptionPtr& exception)
                                      {
                                          ISceneManager* scenes = GetISceneManager();
                                          IScene* scene = SceneOf(go);
                                          if (scene == nullptr && scenes != nullptr)
                                              scene = scenes->GetActiveScene();
                                          // Scenes do not carry culling masks yet.
                                          if (scene != nullptr)
                                              exception = Scripting::CreateUnavailableOperationException(
                                                  "GameObject.sceneCullingMask of a scene");
                                          return kAllScenesCullingMask;
                                      });
}

#define OXLEN_GAMEOBJECT_CALL(name) OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::" #name, GameObject_CUSTOM_##name)

const InternalCallEntry kGameObjectBindings[] = {
    OXLEN_GAMEOBJECT_CALL(CreatePrimitive),
    OXLEN_GAMEOBJECT_CALL(GetComponentByName),
    OXLEN_GAMEOBJECT_CALL(get_transform),
    OXLEN_GAMEOBJECT_CALL(get_layer),
    OXLEN_GAMEOBJECT_CALL(set_layer),
    OXLEN_GAMEOBJECT_CALL(get_active),
    OXLEN_GAMEOBJECT_CALL(set_active),
    OXLEN_GAMEOBJECT_CALL(SetActive),
    OXLEN_GAMEOBJECT_CALL(get_activeSelf),
    OXLEN_GAMEOBJECT_CALL(get_activeInHierarchy),
    OXLEN_GAMEOBJECT_CALL(SetActiveRecursively),
    OXLEN_GAMEOBJECT_CALL(get_isStatic),
    OXLEN_GAMEOBJECT_CALL(set_isStatic),
    OXLEN_GAMEOBJECT_CALL(get_isStaticBatchable),
    OXLEN_GAMEOBJECT_CALL(get_tag),
    OXLEN_GAMEOBJECT_CALL(set_tag),
    OXLEN_GAMEOBJECT_CALL(CompareTag),
    OXLEN_GAMEOBJECT_CALL(FindGameObjectWithTag),
    OXLEN_GAMEOBJECT_CALL(FindGameObjectsWithTag),
    OXLEN_GAMEOBJECT_CALL(SendMessageUpwards),
    OXLEN_GAMEOBJECT_CALL(SendMessage),
    OXLEN_GAMEOBJECT_CALL(BroadcastMessage),
    OXLEN_GAMEOBJECT_CALL(Find),
    OXLEN_GAMEOBJECT_CALL(get_scene_Injected),
    OXLEN_GAMEOBJECT_CALL(get_sceneCullingMask),
};

#undef OXLEN_GAMEOBJECT_CALL
} // namespace

uint32_t ExtractTagThrowing(const core::string& name, ScriptingExceptionPtr* exception)
{
    if (name.empty())
    {
        *exception = Scripting::CreateArgumentException("Tag: tag name is null or empty.");
        return TagManager::kNoTagOrLayer;
    }
    const TagManager* tags = GetTagManager();
    const uint32_t tag = tags != nullptr ? tags->StringToTag(name) : TagManager::kNoTagOrLayer;
    if (tag == TagManager::kNoTagOrLayer)
        *exception = Scripting::CreateOxlenException("Tag: %s is not defined.", name.c_str());
    return tag;
}

InternalCallTable GetGameObjectBindings()
{
    return MakeInternalCallTable(kGameObjectBindings);
}
