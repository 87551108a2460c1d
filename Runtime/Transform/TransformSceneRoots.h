#pragma once
// How transforms reach the root lists of scenes. The scene manager sits above the transforms, so it
// installs these hooks when it starts and removes them when it stops; without them a new root stays
// in no scene. Main thread.
class OxlenScene;
class Transform;

struct TransformSceneRootHooks
{
    // A scene root that awoke without a scene: into the scene being integrated, else the active one.
    void (*placeNewRoot)(Transform& root);
    // A transform that became a root joins the scene.
    void (*addRoot)(OxlenScene& scene, Transform& root);
};

// Null removes the hooks. The hooks must outlive their installation.
void SetTransformSceneRootHooks(const TransformSceneRootHooks* hooks);
const TransformSceneRootHooks* GetTransformSceneRootHooks();
