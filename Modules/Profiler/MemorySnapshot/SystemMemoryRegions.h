#pragma once
// The process's committed memory regions, as a memory snapshot lists them: read from /proc, with
// each mapping's resident pages.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace memoryprofiling
{
enum SystemMemoryRegionType : uint16_t
{
    kSystemMemoryRegionPrivate = 0,
    kSystemMemoryRegionMappedFile = 1,
    kSystemMemoryRegionShared = 2,
    kSystemMemoryRegionDevice = 3,
};

// One committed region of the process's address space.
struct SystemMemoryRegion
{
    uint64_t address = 0;
    uint64_t size = 0;
    uint64_t residentBytes = 0;
    SystemMemoryRegionType type = kSystemMemoryRegionPrivate;
    core::string name;

    explicit SystemMemoryRegion(const MemLabelId& label) : name(label) {}
};

// Appends every mapping that has any access rights (inaccessible ones are reservations, not
// committed memory); the strings are under `out`'s label.
void GetCommittedMemoryRegions(dynamic_array<SystemMemoryRegion>& out);
} // namespace memoryprofiling
