#pragma once
// The folders of the installed game and of the per-user data, as the engine and scripts use them:
// the data folder, its streaming-assets folder, the persistent data and temporary cache folders of
// this application, and the identifier of the shared cache. Main thread, while the file system runs.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// The layouts of the per-application folders the player has used, oldest first.
enum PathVersion : int32_t
{
    kPathVersion1 = 1,
    kPathVersion2 = 2,
    kPathVersion3 = 3,
};

// The application folder's "Data".
core::string GetAppDataPath();
// The data folder's "Raw".
core::string GetStreamingAssetsPath();
// The host's documents and caches folders, created with their parents when missing; "" when the
// host has none or the folder cannot be created.
core::string GetPersistentDataPathApplicationSpecific();
core::string GetTemporaryCachePathApplicationSpecific();

// `path` becomes the first folder of a known layout under `base` that exists (true), else the one to
// create (false).
bool GetApplicationSpecificDataPathAppendix(core::string_ref base, core::string& path);
// Empty for every layout on this platform: the folders are the host's own.
core::string GetApplicationSpecificDataPathAppendixForVersion(PathVersion version);
// The identifier of a known layout that names an existing folder, else the current one's.
core::string GetDefaultApplicationIdentifierForCache();
// "Shared" for every layout.
core::string GetDefaultApplicationIdentifierForCacheForVersion(PathVersion version);
