#include "Runtime/File/AssetContext.h"

const char* const AssetContext::AssetSubsystemNames[kAssetSubsystemCount] = {
    "Other",    "Texture",       "VirtualTexture", "Mesh",
    "Audio",    "Scripts",       "EntitiesScene",  "EntitiesStreamBinaryReader",
    "FileInfo", "ContentLoading"};

void AssetContext::Reset()
{
    assetName.clear();
    profilerFlowId = 0;
    assetTypeId = 0;
    subsystem = kAssetSubsystemOther;
}

const char* AssetContext::GetSubsystemName(AssetSubsystem subsystem)
{
    const bool known = subsystem >= kAssetSubsystemOther && subsystem < kAssetSubsystemCount;
    return AssetSubsystemNames[known ? subsystem : kAssetSubsystemOther];
}
