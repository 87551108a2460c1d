#pragma once
// Heap memory from the system allocator, and page-level virtual memory (reserve, commit,
// protect, release).
#include <cstddef>
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
// Heap. Out of memory aborts the process; size 0 gives a distinct block of at least 1 byte.
void* Platkit_Memory_Allocate(size_t size);
void* Platkit_Memory_Reallocate(void* pointer, size_t size);
void Platkit_Memory_Free(void* pointer);

// `alignment` must be a power of two from 8 to 65536; blocks are aligned to at least 16.
void* Platkit_Memory_AlignedAllocate(size_t size, size_t alignment);
void* Platkit_Memory_AlignedReallocate(void* pointer, size_t size, size_t alignment);
void Platkit_Memory_AlignedFree(void* pointer);

struct Platkit_Memory_PageSizeInfo
{
    uint64_t defaultPageSize;
    uint64_t pageSizes[6];
    uint64_t pageSizesLen;
};

// {pointer, page size, page count}; the empty allocation is all zero.
struct Platkit_Memory_PageAllocation
{
    void* ptr;
    uint64_t pageSize;
    uint64_t pageCount;
};

enum class Platkit_Memory_PageState : int32_t
{
    // No access; the pages' contents may be returned to the system.
    Reserved = 0,
    NoAccess = 1,
    ReadOnly = 2,
    ReadWrite = 4,
    // Executable pages are not supported on this platform.
    ReadOnly_Executable = 18,
    ReadWrite_Executable = 20,
};

// Fills `info` (nothing when null); this platform has one page size, the system page size.
void Platkit_Memory_GetPageSizeInfo(Platkit_Memory_PageSizeInfo* info);

// Maps pageCount pages of pageSize bytes whose start is a multiple of pageSize * alignmentInPages.
// Returns the empty allocation on failure.
Platkit_Memory_PageAllocation Platkit_Memory_AllocatePages(uint64_t pageSize, uint64_t pageCount,
                                                           uint64_t alignmentInPages,
                                                           Platkit_Memory_PageState pageState,
                                                           Platkit_ErrorState* errorState);
void Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation pageAllocation, Platkit_ErrorState* errorState);
void Platkit_Memory_SetPageState(void* pointer, uint64_t pageSize, uint64_t pageCount,
                                 Platkit_Memory_PageState pageState, Platkit_ErrorState* errorState);
} // namespace OxlenClassic
