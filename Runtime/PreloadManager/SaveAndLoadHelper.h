#pragma once
// The steps around a single scene load's activation: before it, the game scenes leave (objects
// kept across loads stay, in the DontDestroyOnLoad scene); after it, the engine tidies up and the
// loaded scene is announced. Main thread, while the scene is being integrated.
#include <cstdint>

#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Utilities/DynamicArray.h"

class MessageIdentifier;
class OxlenScene;

// Declared once: a second declaration of the same name would reach each script twice.
extern const MessageIdentifier kLevelWasLoaded;

void SingleSceneLoadPre();
// The game world before a single load: the root game objects of the scenes (not those kept across
// loads) are destroyed, the scenes unloaded; prints "UnloadTime: <ms> ms".
void UnloadGameScene();
// Loaded, not persistent, not editor-only root game objects outside the DontDestroyOnLoad scene.
void CollectSceneGameObjectRoots(dynamic_array<int32_t>& ids);
// The tidying after a single load: the delayed calls waiting for a load run.
void CleanupAfterLoad();
// Between a load and its activation; nothing to do in a player.
void PostprocessScene(OxlenScene* scene);
// Every object hears "OnLevelWasLoaded" with the scene's build index, except after the first scene.
void SingleSceneLoadPost(OxlenScene* scene, SceneLoadingMode mode);
