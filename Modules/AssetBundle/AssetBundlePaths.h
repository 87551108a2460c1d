#pragma once
// Where the files of a mounted bundle archive are found: under the bundle root, the reader's mount
// prefix, then each directory entry's path, exactly as the archive file system keys them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

class ArchiveStorageReader;

// "archive:/" joined with the reader's mount prefix.
core::string GetAssetBundleMountFolder(const ArchiveStorageReader& reader);
// The path of one directory entry of the mounted archive.
core::string GetAssetBundleEntryPath(const ArchiveStorageReader& reader, const ArchiveStorageHeader::Node& node);
// Whether the entry is a serialized file.
bool IsAssetBundleSerializedFile(const ArchiveStorageHeader::Node& node);
