#pragma once
// Where memory snapshot files may be written. A snapshot's path may come from a script or from a
// connected tool, and opening a snapshot file deletes what is at its path, so a path is accepted
// only inside the application's temporary or persistent data folder (after resolving "..", links
// and relative parts) and only when it names no file or an earlier snapshot.
//
// The folders are the host's (the application's documents and caches folders); until they are set
// there are none and every path is refused. Set them on the main thread at start-up.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

namespace memoryprofiling
{
// Either may be empty (no such folder).
void SetSnapshotFolders(core::string_ref persistentDataPath, core::string_ref temporaryCachePath);

// True when a snapshot may be written at `path`; `resolved` then holds the path with its folder
// resolved, which is what must be opened. Otherwise `error` holds why not.
bool ResolveSnapshotFilePath(core::string_ref path, core::string& resolved, core::string& error);
} // namespace memoryprofiling
