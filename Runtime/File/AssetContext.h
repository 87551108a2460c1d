#pragma once
// What a file read is for: the asset and the engine area that asked for it. It only labels the read
// for the profiler and the file counters; nothing about the read itself depends on it.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

enum AssetSubsystem : int32_t
{
    kAssetSubsystemOther = 0,
    kAssetSubsystemTexture = 1,
    kAssetSubsystemVirtualTexture = 2,
    kAssetSubsystemMesh = 3,
    kAssetSubsystemAudio = 4,
    kAssetSubsystemScripts = 5,
    kAssetSubsystemEntitiesScene = 6,
    kAssetSubsystemEntitiesStreamBinaryReader = 7,
    kAssetSubsystemFileInfo = 8,
    kAssetSubsystemContentLoading = 9,
    kAssetSubsystemCount = 10,
};

struct AssetContext
{
    // Empty name, no flow, type 0, subsystem Other.
    void Reset();

    // The display name of a subsystem; scripts set the value, so one outside the table is "Other".
    static const char* GetSubsystemName(AssetSubsystem subsystem);

    static const char* const AssetSubsystemNames[kAssetSubsystemCount];

    core::string assetName;
    // 0 for none.
    uint32_t profilerFlowId = 0;
    int32_t assetTypeId = 0;
    AssetSubsystem subsystem = kAssetSubsystemOther;
};
