#include "Modules/AssetBundle/AssetBundlePaths.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

core::string GetAssetBundleMountFolder(const ArchiveStorageReader& reader)
{
    return AppendPathName(AssetBundle::kAssetBundleRootPath, reader.GetMountPrefix());
}

core::string GetAssetBundleEntryPath(const ArchiveStorageReader& reader, const ArchiveStorageHeader::Node& node)
{
    // The archive file system keys each entry by the prefix followed by the entry's path.
    core::string path(AssetBundle::kAssetBundleRootPath, kMemTempAlloc);
    path.append(reader.GetMountPrefix());
    path.append(node.path);
    return path;
}

bool IsAssetBundleSerializedFile(const ArchiveStorageHeader::Node& node)
{
    return (node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0;
}
