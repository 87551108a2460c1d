#pragma once
// Loading the project-wide managers from the "globalgamemanagers" file into the manager context
// during player start-up (main thread). Slot i of a global manager is the file's object with local
// file id i + 1. A slot receives only an object of the slot's class.
#include "Runtime/Core/Containers/String.h"

class Object;

// The object with local file id slot + 1 in the file, loaded if needed; null when there is none.
Object* LoadManager(const core::string& path, int slot);
// The settings and input managers, needed before graphics start. Empty on success, else the
// failure naming the first missing or mistyped manager.
core::string PlayerLoadSettingsAndInput(const core::string& path);
// Every global manager whose bit is set in the mask and whose class the build registers, then the
// assets file's preload data and the assets it lists. Empty on success, else the failure.
core::string PlayerLoadGlobalManagers(const char* path, const char* assetsPath, unsigned slotMask);

// Loads the assets a preload data object lists; false when one cannot be loaded. The preload data's
// class installs it (it lives above this folder); without one the assets cannot be loaded.
typedef bool (*PreloadAssetsLoader)(Object& preloadData);
void SetPreloadAssetsLoader(PreloadAssetsLoader loader);
