#include "Modules/Profiler/MemorySnapshot/NativeMemorySnapshot.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"

using namespace memoryprofiling;

namespace
{
constexpr uint32_t kNativeTypesMagic = 0x78514753;
constexpr uint32_t kNativeObjectsMagic = 0x6173FAFE;
constexpr uint32_t kScenesMagic = 0x2913BEEF;
// Streams before this version have no scene step.
constexpr uint32_t kFirstVersionWithScenes = 13;

// The counts of a live capture are those of the object system: none yet. The loops read streams.
void SerializeNativeTypes(MemorySnapshotProcess& process)
{
    if (!process.BeginStep("Native Types"))
        return;
    process.SerializeMagicBytes(kNativeTypesMagic);
    uint32_t count = 0;
    process.Serialize(count);
    for (uint32_t i = 0; i < count && !process.HasFailed(); ++i)
    {
        uint32_t index = 0;
        int32_t baseIndex = -1;
        process.Serialize(index);
        process.Serialize(baseIndex, kEntryNativeTypeBaseTypeIndex);
        process.SerializeData(nullptr, 0, kEntryNativeTypeName);
    }
}

void SerializeNativeObjects(MemorySnapshotProcess& process)
{
    if (!process.BeginStep("Native Objects"))
        return;
    process.SerializeMagicBytes(kNativeObjectsMagic);
    uint32_t count = 0;
    process.Serialize(count);
    for (uint32_t i = 0; i < count && !process.HasFailed(); ++i)
    {
        int32_t instanceId = 0;
        uint64_t size = 0;
        int32_t typeIndex = 0;
        uint32_t hideFlags = 0;
        NativeObjectFlags flags = kNativeObjectFlagsNone;
        uint64_t address = 0;
        uint64_t rootId = 0;
        int32_t gcHandleIndex = -1;
        process.SerializeData(nullptr, 0, kEntryNativeObjectName);
        process.Serialize(instanceId, kEntryNativeObjectInstanceId);
        process.Serialize(size, kEntryNativeObjectSize);
        process.Serialize(typeIndex, kEntryNativeObjectTypeIndex);
        process.Serialize(hideFlags, kEntryNativeObjectHideFlags);
        process.Serialize(flags, kEntryNativeObjectFlags);
        process.Serialize(address, kEntryNativeObjectAddress);
        process.Serialize(rootId, kEntryNativeObjectRootReferenceId);
        process.Serialize(gcHandleIndex, kEntryNativeObjectGCHandleIndex);
        uint32_t connections = 0;
        process.Serialize(connections);
        for (uint32_t c = 0; c < connections && !process.HasFailed(); ++c)
        {
            int32_t from = 0;
            int32_t to = 0;
            process.Serialize(from, kEntryConnectionFrom);
            process.Serialize(to, kEntryConnectionTo);
        }
        int32_t metadataIndex = -1;
        process.Serialize(metadataIndex, kEntryNativeObjectMetadataIndex);
        if (metadataIndex != -1)
            process.SerializeData(nullptr, 0, kEntryNativeObjectMetadata);
    }
}

void SerializeScenes(MemorySnapshotProcess& process)
{
    if (process.GetFormatVersion() < kFirstVersionWithScenes || !process.BeginStep("Scene Objects"))
        return;
    process.SerializeMagicBytes(kScenesMagic);
    uint32_t count = 0;
    process.Serialize(count);
    for (uint32_t i = 0; i < count && !process.HasFailed(); ++i)
    {
        int32_t buildIndex = 0;
        uint32_t firstRoot = 0;
        uint32_t rootCount = 0;
        process.SerializeData(nullptr, 0, kEntrySceneName);
        process.Serialize(buildIndex, kEntrySceneBuildIndex);
        process.SerializeData(nullptr, 0, kEntryScenePath);
        process.SerializeData(nullptr, 0, kEntrySceneAssetPath);
        process.Serialize(firstRoot, kEntrySceneFirstRootIndex);
        process.Serialize(rootCount, kEntrySceneRootCount);
        for (uint32_t r = 0; r < rootCount && !process.HasFailed(); ++r)
        {
            int32_t root = 0;
            process.Serialize(root, kEntrySceneRootTransformInstanceId);
        }
    }
}
} // namespace

void NativeMemorySnapshot::Capture(MemorySnapshotProcess& process)
{
    SerializeNativeTypes(process);
    SerializeNativeObjects(process);
    SerializeScenes(process);
}
