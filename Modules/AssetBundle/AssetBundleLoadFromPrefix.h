#pragma once
// The names the build gives a bundle's serialized files, and the folder a bundle's archive is
// mounted under that follows from its first file: "archive:/" and that file's name without its
// extension when it is such a name, "archive:/" alone otherwise.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace ArchiveStorageHeader
{
struct DirectoryInfo;
}

// Begins with "BuildPlayer-", "CustomAssetBundle" or "CAB".
bool IsAssetBundleFilename(const core::string& name);
// The last path component without extension and a "/", for a bundle file name; else empty.
core::string GetAssetBundlePrefix(const core::string& fileName);
core::string GetAbsoluteAssetBundlePrefix(const core::string& fileName);
// The full paths of the directory's serialized files under the prefix of its first file, appended
// in order.
void GetAssetBundleSerializedFilePaths(const ArchiveStorageHeader::DirectoryInfo& directory,
                                       dynamic_array<core::string>& paths);
// Drops each file's stream from the persistent manager, in order.
void UnloadAssetBundleFileStreams(const dynamic_array<core::string>& paths);
