#include "Modules/AssetBundle/AssetBundleLoadFromPrefix.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

bool IsAssetBundleFilename(const core::string& name)
{
    for (const char* start : {"BuildPlayer-", "CustomAssetBundle", "CAB"})
    {
        if (name.compare(0, strlen(start), start) == 0)
            return true;
    }
    return false;
}

core::string GetAssetBundlePrefix(const core::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    core::string name(fileName.c_str() + (slash == core::string::npos ? 0 : slash + 1), kMemTempAlloc);
    if (!IsAssetBundleFilename(name))
        return core::string(kMemTempAlloc);
    const size_t dot = name.rfind('.');
    if (dot != core::string::npos)
        name.resize(dot);
    name.append("/");
    return name;
}

core::string GetAbsoluteAssetBundlePrefix(const core::string& fileName)
{
    core::string prefix(AssetBundle::kAssetBundleRootPath, kMemTempAlloc);
    prefix.append(GetAssetBundlePrefix(fileName));
    return prefix;
}

void GetAssetBundleSerializedFilePaths(const ArchiveStorageHeader::DirectoryInfo& directory,
                                       dynamic_array<core::string>& paths)
{
    if (directory.nodes.empty())
        return;
    const core::string prefix = GetAbsoluteAssetBundlePrefix(directory.nodes[0].path);
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
    {
        if (!IsAssetBundleSerializedFile(node))
            continue;
        core::string path(prefix, kMemTempAlloc);
        path.append(node.path);
        paths.push_back(path);
    }
}

void UnloadAssetBundleFileStreams(const dynamic_array<core::string>& paths)
{
    PersistentManager& manager = GetPersistentManager();
    for (const core::string& path : paths)
        manager.UnloadStream(path, true);
}
