#pragma once
// Folder work of the bundle caches: creating cache folders, the guarded deletion every cache
// clearing goes through, the checks on names that become folders, and moving entries into a cache.
// Any thread; folder creation is serialised process-wide.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// Wall-clock seconds since 1970-01-01 UTC: the unit of every cache time stamp.
int64_t GenerateCacheTimeStamp();

// The path when the folder exists; otherwise the folder is created with its missing parents and the
// path returned, or an empty path when creation fails.
core::string CreateCachePath(core::string_ref path);

// A bundle name, or a name taken from a URL, becomes folders inside a cache: refused when empty,
// absolute, or with an empty, "." or ".." component (a backslash counts as a separator).
bool IsSafeCacheName(core::string_ref name);

// Whether the path, with "." and ".." resolved, lies below the folder (the folder itself does not).
bool IsStrictlyInsideFolder(core::string_ref path, core::string_ref folder);

// Deletes the file or folder with everything in it, symbolic links as links (never what they point
// to). A target that is not strictly inside `allowedFolder` is refused with an error and false: a
// cache folder or a name gone wrong must never take files outside the cache with it. True when
// nothing is left at the path.
bool DeleteCacheEntry(core::string_ref target, core::string_ref allowedFolder);

// Moves a folder into a cache; refuses an existing destination. Logs its failures.
bool MoveFolderToCacheFolder(core::string_ref source, core::string_ref destination);
// Moves an entry of the older layout to its folder in the current one, which must lie inside
// `cacheFolder`: an existing new folder is deleted first, a missing parent created.
bool MigrateCacheFiles(core::string_ref oldFolder, core::string_ref newFolder, core::string_ref cacheFolder);
