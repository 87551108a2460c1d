#pragma once
// The object memory profile a connected tool asks for: every live object with its size, why it is
// loaded and who references it, then the memory of allocation roots that belong to no object and
// of the executable, as one array of 32-bit words:
//   1, 2; the reference list (length, values); the entry count; one record per object, per named
//   root, per remaining allocation root and for the executable; the end marker 0xAFAFAFAF.
// A record is {instance id, size low, size high, reference index, loaded reason, name, class name},
// texts as WriteString appends them.
//
// Main thread only (the allocation roots are read under the memory profiler's lock).
#include <cstdint>

#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Utilities/DynamicArray.h"

class ObjectMemoryProfiler
{
public:
    // Why a record's memory is loaded; kReasonOther for roots and the executable.
    static constexpr int kReasonOther = 10;
    static constexpr uint32_t kEndMarker = 0xAFAFAFAFu;

    // Appends the whole profile; the flag is the tool's request switch for the reference calculation.
    static void TakeMemorySnapshot(dynamic_array<int>& out, bool referenceCalculationFlag);
    // One record per allocation root that belongs to no listed object.
    static void Serialize(dynamic_array<int>& out, const dynamic_array<MemoryProfiler::RootAllocationInfo>& roots);
    // Appends one record.
    static void WriteRecord(dynamic_array<int>& out, int instanceId, uint64_t size, int referenceIndex, int reason,
                            const char* name, const char* className);
};
