#include "Modules/Profiler/MemorySnapshot/ScriptingMemorySnapshot.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"

using namespace memoryprofiling;

namespace
{
constexpr uint32_t kManagedHeapsMagic = 0x9111DAAA;
constexpr uint32_t kManagedStacksMagic = 0x147358AA;
constexpr uint32_t kManagedMetadataMagic = 0x4891AEFD;
constexpr uint32_t kGCHandlesMagic = 0x3456132C;
// Type flags: an array carries its rank in bits 16-23.
constexpr uint32_t kTypeFlagArray = 2;

// The heap sections, stacks, types and handle targets of a live capture are counted here: none
// until the managed runtime is bound. The loops below read them from a stream.

// Heap sections and stacks alike: a count, then per region its start address and its bytes.
void SerializeManagedMemoryRegions(MemorySnapshotProcess& process, const char* step, uint32_t magic,
                                   EntryType startEntry, EntryType bytesEntry)
{
    if (!process.BeginStep(step))
        return;
    process.SerializeMagicBytes(magic);
    uint32_t count = 0;
    process.Serialize(count);
    for (uint32_t i = 0; i < count && !process.HasFailed(); ++i)
    {
        uint64_t start = 0;
        process.Serialize(start, startEntry);
        process.SerializeData(nullptr, 0, bytesEntry);
    }
}

void SerializeManagedMetadata(MemorySnapshotProcess& process)
{
    if (!process.BeginStep("Managed Metadata"))
        return;
    process.SerializeMagicBytes(kManagedMetadataMagic);
    uint32_t typeCount = 0;
    process.Serialize(typeCount);
    // Field numbers run over all types.
    uint32_t nextFieldNumber = 0;
    dynamic_array<uint32_t> fieldNumbers(process.GetMemLabel());
    for (uint32_t typeIndex = 0; typeIndex < typeCount && !process.HasFailed(); ++typeIndex)
    {
        uint32_t flags = 0;
        int32_t baseOrElementIndex = -1;
        process.Serialize(flags, kEntryManagedTypeFlags);
        process.Serialize(baseOrElementIndex, kEntryManagedTypeBaseOrElementTypeIndex);
        fieldNumbers.clear();
        if ((flags & kTypeFlagArray) != 0)
        {
            process.AddFileEntry(kEntryManagedTypeStaticFieldBytes, nullptr, 0);
        }
        else
        {
            uint32_t fieldCount = 0;
            process.Serialize(fieldCount);
            for (uint32_t field = 0; field < fieldCount && !process.HasFailed(); ++field)
            {
                int32_t offset = 0;
                int32_t typeOfField = 0;
                uint8_t isStatic = 0;
                process.Serialize(offset, kEntryFieldOffset);
                process.Serialize(typeOfField, kEntryFieldTypeIndex);
                process.SerializeData(nullptr, 0, kEntryFieldName);
                process.Serialize(isStatic, kEntryFieldIsStatic);
                fieldNumbers.push_back(nextFieldNumber++);
            }
            process.SerializeData(nullptr, 0, kEntryManagedTypeStaticFieldBytes);
        }
        process.AddFileEntry(kEntryManagedTypeFieldIndices, fieldNumbers.data(),
                             fieldNumbers.size() * sizeof(uint32_t));
        process.SerializeData(nullptr, 0, kEntryManagedTypeName);
        process.SerializeData(nullptr, 0, kEntryManagedTypeAssemblyName);
        uint64_t typeInfoAddress = 0;
        uint32_t size = 0;
        process.Serialize(typeInfoAddress, kEntryManagedTypeInfoAddress);
        process.Serialize(size, kEntryManagedTypeSize);
        process.AddFileEntry(kEntryManagedTypeIndex, &typeIndex, sizeof(typeIndex));
    }
}

void SerializeGCHandles(MemorySnapshotProcess& process)
{
    if (!process.BeginStep("GC Handles"))
        return;
    process.SerializeMagicBytes(kGCHandlesMagic);
    uint32_t count = 0;
    process.Serialize(count);
    for (uint32_t i = 0; i < count && !process.HasFailed(); ++i)
    {
        uint64_t target = 0;
        process.Serialize(target, kEntryGCHandleTarget);
    }
}
} // namespace

void ScriptingMemorySnapshot::Capture(MemorySnapshotProcess& process)
{
    SerializeManagedMemoryRegions(process, "Managed Heaps", kManagedHeapsMagic, kEntryManagedHeapSectionStart,
                                  kEntryManagedHeapSectionBytes);
    SerializeManagedMemoryRegions(process, "Managed Stacks", kManagedStacksMagic, kEntryManagedStackStart,
                                  kEntryManagedStackBytes);
    SerializeManagedMetadata(process);
    SerializeGCHandles(process);
}
