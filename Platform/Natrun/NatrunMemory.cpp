#include "Platform/Natrun/NatrunMemory.h"

#include <atomic>
#include <cstdlib>

#include "Platform/Natrun/NatrunExports.h"

namespace natrun
{
extern std::atomic<const NatrunMemoryCallbacks*> s_Callbacks;

namespace
{
void* DefaultAllocate(size_t size)
{
    return std::malloc(size);
}
void* DefaultAlignedAllocate(size_t size, size_t alignment)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void DefaultFree(void* pointer)
{
    std::free(pointer);
}
void* DefaultZeroedAllocate(size_t count, size_t size)
{
    return std::calloc(count, size);
}
void* DefaultReallocate(void* pointer, size_t size)
{
    return std::realloc(pointer, size);
}
void* DefaultAlignedReallocate(void* pointer, size_t size, size_t)
{
    return std::realloc(pointer, size);
}

// Until the host installs its table the runtime uses the C library.
const NatrunMemoryCallbacks s_DefaultCallbacks = {DefaultAllocate,       DefaultAlignedAllocate, DefaultFree,
                                                  DefaultFree,           DefaultZeroedAllocate,  DefaultReallocate,
                                                  DefaultAlignedReallocate};

// In front of every block: the table that allocated it, padded to keep payloads 16-aligned.
struct alignas(16) BlockHeader
{
    const NatrunMemoryCallbacks* callbacks;
};
} // namespace

std::atomic<const NatrunMemoryCallbacks*> s_Callbacks{&s_DefaultCallbacks};

void SetMemoryCallbacks(const NatrunMemoryCallbacks* callbacks)
{
    s_Callbacks.store(callbacks != nullptr ? callbacks : &s_DefaultCallbacks);
}

void* Allocate(size_t size)
{
    const NatrunMemoryCallbacks* callbacks = s_Callbacks.load();
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    void* raw = callbacks->allocate(size + sizeof(BlockHeader));
    if (raw == nullptr)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(raw);
    header->callbacks = callbacks;
    return header + 1;
}

void* AllocateZeroed(size_t size)
{
    void* block = Allocate(size);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void Free(void* block)
{
    if (block == nullptr)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    header->callbacks->free(header);
}

char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Allocate(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace natrun

extern "C" {
void natrun_set_memory_callbacks(const NatrunMemoryCallbacks* callbacks)
{
    natrun::SetMemoryCallbacks(callbacks);
}

// Blocks handed to the host (texts it releases with natrun_free) carry no header: they go straight
// to the installed table, so what the host's allocator sees is what was asked for.
void* natrun_alloc(size_t size)
{
    return natrun::s_Callbacks.load()->allocate(size);
}

void natrun_free(void* pointer)
{
    if (pointer != nullptr)
        natrun::s_Callbacks.load()->free(pointer);
}
}

char* natrun::HostText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(natrun_alloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
