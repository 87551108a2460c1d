#include "Runtime/Transform/TransformSceneRoots.h"

#include "Runtime/Transform/Transform.h"

namespace
{
const TransformSceneRootHooks* s_SceneRootHooks = nullptr;
}

void SetTransformSceneRootHooks(const TransformSceneRootHooks* hooks)
{
    s_SceneRootHooks = hooks;
}

const TransformSceneRootHooks* GetTransformSceneRootHooks()
{
    return s_SceneRootHooks;
}

void Transform::LeaveScene()
{
    m_SceneRootNode.RemoveFromList();
    m_Scene = nullptr;
}

void Transform::UpdateSceneRootMembership(Transform* oldParent)
{
    if (m_Father != nullptr)
    {
        LeaveScene();
        return;
    }
    if (oldParent == nullptr || s_SceneRootHooks == nullptr)
        return;
    // The old parent's links still lead to the root this transform hung under.
    const Transform* oldRoot = oldParent;
    while (oldRoot->GetParent() != nullptr)
        oldRoot = oldRoot->GetParent();
    if (OxlenScene* scene = oldRoot->GetScene())
        s_SceneRootHooks->addRoot(*scene, *this);
}
