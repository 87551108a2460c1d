#pragma once
// Unloading bundles on the main thread: the bundle leaves the registry (after its asynchronous
// asset loads are done), its loaded objects are destroyed when asked, its files leave the
// persistent manager, the bundle object is destroyed and its archive storage released.
#include <cstdint>

#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

class AssetBundle;
class ArchiveStorageReader;

// Without `unloadAllLoadedObjects` objects taken from the bundle stay alive; without
// `forgetFileMappings` their ids stay mapped to the bundle's files.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects, bool forgetFileMappings);
// Every registered bundle.
void UnloadAllAssetBundles(bool unloadAllLoadedObjects);
// Every loaded object of the file.
void DestroyAllAtPath(const core::string& path);
// Run-time components of the game objects among them are removed first; nothing for an empty set.
void DestroyAllObjectIds(const core::flat_set<int32_t>& ids);
// Unmounts the archive, drops the bundle's reference to it and releases its converted copy.
void CleanupAssetBundleStorage(ArchiveStorageReader* reader, core::string_ref ownedPath, bool ownedPathIsCached);
dynamic_array<AssetBundle*> GetAllAssetBundles();
