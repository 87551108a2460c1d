#pragma once
// Loading assets from a bundle synchronously (main thread): the container entries of a path or
// name that can yield an object of the requested managed class, read with their preload closure
// across the bundle's dependencies (scripts first, then everything), then resolved and filtered by
// their managed wrappers' classes. A null class asks for any object.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

// The first fitting object of the name's entries; null when none.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requestedClass);
// Every fitting object of the name's entries, or of the whole container for an empty name.
void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name,
                                          ScriptingClassPtr requestedClass, dynamic_array<Object*>& out);
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);

// The entries of the range that can yield the class: their assets go to `candidates`, their preload
// objects to `preloadIDs`. With `stopAtFirst` the walk ends at the first entry whose type matches by
// class (an entry that is only a host of script objects does not end it).
void GetRequiredPreloadAssets(const AssetBundle& bundle, AssetBundle::range range, ScriptingClassPtr requestedClass,
                              bool stopAtFirst, dynamic_array<int32_t>& preloadIDs,
                              dynamic_array<PPtr<Object>>& candidates);
// The object's managed wrapper is of the class or derived from it (any object for a null class).
bool IsObjectOfManagedClass(Object* object, ScriptingClassPtr requestedClass);
