#pragma once
// Walks the player's memory once and emits it as the ordered values of a memory snapshot. One step
// sequence serves three directions (the mode):
//   stream out (0): every value is written as raw bytes to an output buffer, whose flush sends them
//                   away (to the tool); no file is written;
//   stream in (1):  every value is read back from a ring in the same order and stored as file
//                   entries: a received stream becomes a snapshot file;
//   direct (2):     values go straight into the file writer as entries.
// Live data is gathered in modes 0 and 2. A failed read or an unexpected magic value sets the
// failed flag; every later value operation then returns false and the remaining steps are skipped.
//
// A process serves one capture on one thread (the main thread); its working data lives under the
// label it is given (the snapshot operation's own allocator).
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcessDiagnostics.h"
#include "Modules/Profiler/MemorySnapshot/SystemMemoryRegions.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/DynamicArray.h"

class BufferDeserializeState;
class BufferSerializeState;
class MemorySnapshotFileWriter;

// Entry 9 of a native object.
enum NativeObjectFlags : uint32_t
{
    kNativeObjectFlagsNone = 0,
    // The object carries hide-flag value 32.
    kNativeObjectFlagsHideFlag32 = 1,
    kNativeObjectFlagsPersistent = 2,
    // One of the objects of the manager context.
    kNativeObjectFlagsManager = 4,
};

class MemorySnapshotProcess
{
public:
    enum Mode : int32_t
    {
        kModeStreamOut = 0,
        kModeStreamIn = 1,
        kModeDirect = 2,
    };

    enum CaptureFlags : uint32_t
    {
        kCaptureManagedObjects = 1,
        kCaptureNativeObjects = 2,
        kCaptureNativeAllocations = 4,
        kCaptureNativeAllocationSites = 8,
        kCaptureNativeStackTraces = 16,
        // What a capture records: sites and call stacks are only ever read from streams.
        kCapturableFlags = 7,
    };

    static constexpr uint32_t kFormatVersion = 16;
    static constexpr uint32_t kNativeAllocationVersion = 0x20180124;

    // Set while the allocators are walked: the walk callbacks find the process through it.
    static MemorySnapshotProcess* s_CaptureInstance;

    // Direct capture into an open file writer.
    MemorySnapshotProcess(const MemLabelId& label, uint32_t flags, MemorySnapshotFileWriter& writer);
    // Turns the stream read from `source` into entries of an open file writer.
    MemorySnapshotProcess(const MemLabelId& label, BufferDeserializeState& source, MemorySnapshotFileWriter& writer);
    // For RunSerialization (stream out).
    explicit MemorySnapshotProcess(const MemLabelId& label);
    MemorySnapshotProcess(const MemorySnapshotProcess&) = delete;
    MemorySnapshotProcess& operator=(const MemorySnapshotProcess&) = delete;

    // Runs every step in order; always true (failures are in HasFailed and the diagnostics).
    // `metadata` is the blob from managed code (unused in mode 1, where the stream holds it).
    bool Process(const dynamic_array<uint8_t>& metadata);
    // Stream out into `output` with the given capture flags, then flushes it.
    void RunSerialization(BufferSerializeState& output, uint32_t flags, const dynamic_array<uint8_t>& metadata);

    bool HasFailed() const { return m_Failed; }
    uint32_t GetFormatVersion() const { return m_Version; }
    const MemLabelId& GetMemLabel() const { return m_Label; }
    bool IsLive() const { return m_Mode != kModeStreamIn; }

    // Value operations: mode 0 writes the value, mode 1 reads it (a failed read fails the
    // process), mode 2 does nothing. False once the process has failed.
    bool Serialize(uint8_t& value) { return SerializeValue(value); }
    bool Serialize(int32_t& value) { return SerializeValue(value); }
    bool Serialize(uint32_t& value) { return SerializeValue(value); }
    bool Serialize(int64_t& value) { return SerializeValue(value); }
    bool Serialize(uint64_t& value) { return SerializeValue(value); }
    bool Serialize(NativeObjectFlags& value) { return SerializeValue(value); }
    bool Serialize(memoryprofiling::SystemMemoryRegionType& value) { return SerializeValue(value); }
    // The same, then (modes 1 and 2) the value as one entry of `type`.
    template <typename T>
    bool Serialize(T& value, memoryprofiling::EntryType type)
    {
        if (!Serialize(value))
            return false;
        AddFileEntry(type, &value, sizeof(value));
        return true;
    }
    // Bytes or text without terminator as one entry: mode 0 writes a u32 length and the bytes, mode 1
    // reads the length and streams that many bytes into the entry, mode 2 adds the bytes.
    bool SerializeData(const void* data, uint32_t length, memoryprofiling::EntryType type);
    bool SerializeText(const char* text, memoryprofiling::EntryType type);
    // A byte array: mode 0 writes a u64 length and the bytes; mode 1 reads them; then one entry.
    bool SerializeByteArray(const dynamic_array<uint8_t>& bytes, memoryprofiling::EntryType type);
    // A constant marking the stream's structure; never in the file. Mode 1 fails on another value.
    bool SerializeMagicBytes(uint32_t value);
    // A value only the file holds (modes 1 and 2).
    void AddFileEntry(memoryprofiling::EntryType type, const void* data, size_t size);

    // Starts the named step unless the process has failed; false to skip it.
    bool BeginStep(const char* name);
    // The running step failed: the process stops (the diagnostics report the step).
    void Fail();

private:
    template <typename T>
    bool SerializeValue(T& value)
    {
        return SerializeBytes(&value, sizeof(T));
    }
    bool SerializeBytes(void* data, size_t size);

    void SerializeHeader(const dynamic_array<uint8_t>& metadata);
    void SerializeRuntimeInformation();
    // The native allocation steps (MemorySnapshotNativeAllocations.cpp).
    void SerializeNativeAllocations();
    bool SerializeNativeAllocationHeader();
    void SerializeMemoryLabels();
    void SerializeRootReferences();
    void SerializeGfxResources();
    void SerializeAllocators();
    void SerializeMemoryRegions();
    void WalkAllocators();
    void ReadMemoryRegions();
    void SerializeAllocationSites();
    void SerializeCallStacks();
    // Region bookkeeping shared by the capture and the stream-in reading.
    void BeginRegion(const char* name, uint64_t address, uint64_t size);
    void RecordAllocation(uint64_t address, uint64_t size, uint64_t rootId, uint32_t overhead, uint32_t padding);
    void EndRegion();
    static void OnWalkAllocation(void* block, size_t requestedSize, void* const* callStack, size_t callStackDepth,
                                 const BaseAllocator::AllocationReportingData& data);
    static void OnWalkRegionBegin(const BaseAllocator::MemoryRegionReportingData& region);
    static void OnWalkRegionEnd();
    // The platform steps (MemorySnapshotPlatformSteps.cpp).
    void SerializeProfileTargetInfo();
    void SerializeProfileTargetMemoryStats();
    void SerializeSystemMemoryRegions();

    struct RegionStackEntry
    {
        uint32_t regionIndex;
        uint32_t allocationCountAtBegin;
    };

    MemLabelId m_Label;
    Mode m_Mode;
    uint32_t m_Flags = 0;
    uint32_t m_Version = kFormatVersion;
    BufferDeserializeState* m_Input = nullptr;
    BufferSerializeState* m_Output = nullptr;
    MemorySnapshotFileWriter* m_Writer = nullptr;
    bool m_Failed = false;
    MemorySnapshotProcessDiagnostics m_Diagnostics;
    dynamic_array<uint32_t> m_RegionAllocationCounts;
    dynamic_array<RegionStackEntry> m_RegionStack;
    uint32_t m_AllocationCounter = 0;
    dynamic_array<memoryprofiling::SystemMemoryRegion> m_SystemRegions;
};
