// Heap memory straight from the system allocator.
#include "External/platkit/Platkit_Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace OxlenClassic
{
namespace
{
constexpr size_t kMinimumAlignment = 16;

void* AbortIfNull(void* block)
{
    if (block == nullptr)
        Platkit_Process_Abort(Platkit_ErrorCode::OutOfMemory);
    return block;
}

// The caller must pass a power of two (8 to 65536); anything else cannot be honoured and
// there is no error state to report it in.
size_t CheckedAlignment(size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        Platkit_Process_Abort(Platkit_ErrorCode::InvalidArgument);
    return std::max(alignment, kMinimumAlignment);
}

void* AllocateAligned(size_t size, size_t alignment)
{
    void* block = nullptr;
    if (posix_memalign(&block, alignment, std::max<size_t>(size, 1)) != 0)
        block = nullptr;
    return AbortIfNull(block);
}

bool IsAligned(const void* block, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0;
}
} // namespace

void* Platkit_Memory_Allocate(size_t size)
{
    void* block = malloc(size);
    if (block == nullptr && size == 0)
        block = malloc(1);
    return AbortIfNull(block);
}

void* Platkit_Memory_Reallocate(void* pointer, size_t size)
{
    void* block = realloc(pointer, size);
    if (block != nullptr || size != 0)
        return AbortIfNull(block);
    // The system freed the block for size 0 and returned nothing: hand out a fresh one.
    block = malloc(0);
    if (block == nullptr)
        block = malloc(1);
    return AbortIfNull(block);
}

void Platkit_Memory_Free(void* pointer)
{
    free(pointer);
}

void* Platkit_Memory_AlignedAllocate(size_t size, size_t alignment)
{
    return AllocateAligned(size, CheckedAlignment(alignment));
}

void* Platkit_Memory_AlignedReallocate(void* pointer, size_t size, size_t alignment)
{
    alignment = CheckedAlignment(alignment);
    if (pointer == nullptr)
        return AllocateAligned(size, alignment);

    void* block = realloc(pointer, size);
    if (block == nullptr)
    {
        if (size != 0)
            Platkit_Process_Abort(Platkit_ErrorCode::OutOfMemory);
        return AllocateAligned(size, alignment);
    }
    if (IsAligned(block, alignment))
        return block;

    void* aligned = AllocateAligned(size, alignment);
    memcpy(aligned, block, size);
    free(block);
    return aligned;
}

void Platkit_Memory_AlignedFree(void* pointer)
{
    free(pointer);
}
} // namespace OxlenClassic
