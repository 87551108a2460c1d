#include "Runtime/Mono/ScriptMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// The scripts of one game object, by instance id: a call may destroy or add components.
void SendToScripts(int32_t gameObjectID, const char* method, ScriptingObjectPtr value)
{
    auto* gameObject = static_cast<GameObject*>(Object::IDToPointer(gameObjectID));
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    dynamic_array<int32_t> scripts(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (dynamic_object_cast<DuviZaderadir>(gameObject->GetComponentPtrAtIndex(i)) != nullptr)
            scripts.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    for (int32_t scriptID : scripts)
    {
        auto* script = dynamic_object_cast<DuviZaderadir>(Object::IDToPointer(scriptID));
        if (script == nullptr || script->GetGameObjectPtr() == nullptr || !script->GetGameObjectPtr()->IsActive())
            continue;
        if (ScriptingMethodPtr found = Scripting::FindMethodCached(script->GetClass(), method))
            script->InvokeMethodOrCoroutineChecked(found, value);
    }
}

void AppendSubtree(Transform& transform, dynamic_array<int32_t>& gameObjects)
{
    if (transform.GetGameObjectPtr() != nullptr)
        gameObjects.push_back(transform.GetGameObjectPtr()->GetInstanceID());
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        AppendSubtree(transform.GetChild(i), gameObjects);
}
} // namespace

namespace Scripting
{
void SendScriptingMessage(GameObject& gameObject, const char* method, ScriptingObjectPtr value)
{
    SendToScripts(gameObject.GetInstanceID(), method, value);
}

void SendScriptingMessageUpwards(GameObject& gameObject, const char* method, ScriptingObjectPtr value)
{
    dynamic_array<int32_t> chain(kMemTempAlloc);
    chain.push_back(gameObject.GetInstanceID());
    for (Transform* t = gameObject.GetTransform() != nullptr ? gameObject.GetTransform()->GetParent() : nullptr;
         t != nullptr; t = t->GetParent())
    {
        if (t->GetGameObjectPtr() != nullptr)
            chain.push_back(t->GetGameObjectPtr()->GetInstanceID());
    }
    for (int32_t id : chain)
        SendToScripts(id, method, value);
}

void BroadcastScriptingMessage(GameObject& gameObject, const char* method, ScriptingObjectPtr value)
{
    dynamic_array<int32_t> subtree(kMemTempAlloc);
    if (Transform* transform = gameObject.GetTransform())
        AppendSubtree(*transform, subtree);
    else
        subtree.push_back(gameObject.GetInstanceID());
    for (int32_t id : subtree)
        SendToScripts(id, method, value);
}
} // namespace Scripting
