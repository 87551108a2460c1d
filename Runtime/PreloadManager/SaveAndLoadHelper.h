#pragma once
// The steps around a single scene load's activation: before it, the game scenes leave (objects
// kept across loads stay, in the DontDestroyOnLoad scene); after it, the loaded scene is announced.
// Main thread, while the scene is being integrated.
#include "Runtime/SceneManager/SceneOperations.h"

class MessageIdentifier;
class OxlenScene;

// Declared once: a second declaration of the same name would reach each script twice.
extern const MessageIdentifier kLevelWasLoaded;

void SingleSceneLoadPre();
// Every object hears "OnLevelWasLoaded" with the scene's build index, except after the first scene.
void SingleSceneLoadPost(OxlenScene* scene, SceneLoadingMode mode);
