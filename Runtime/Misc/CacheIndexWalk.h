#pragma once
// The walk of a cache folder that finds its entries: every folder below it that directly holds
// files, with the bytes of those files. Symbolic links are neither followed nor counted. Cache
// folders are local folders (the host's library folder, or one a script names), so the walk lists
// them straight through the system, one listing per folder and one status per file: it runs when
// every cache is added, and a cache may hold thousands of entries. Any thread.
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class Thread;

// Ordered by path: the order in which entries are indexed.
using CachedPaths = std::map<core::string, VFS::FileSize>;

// False when the cache folder cannot be listed. Stops early once the thread, when given, is asked
// to quit. The cache folder's own files (its "__info") are no entry.
bool GetAllCachedPathsRecursively(const core::string& cacheFolder, CachedPaths& paths, const Thread* thread);
