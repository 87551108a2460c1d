#include "Runtime/Scripting/NatrunMemoryCallbacks.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunMemoryWrapper.h"

namespace
{
constexpr size_t kDefaultAlignment = 16;

NatrunMemoryWrapper* s_MemoryWrapper = nullptr;

void* TlsfAlloc(size_t size)
{
    return s_MemoryWrapper->AllocateAligned(size, kDefaultAlignment);
}

void* TlsfAlignedAlloc(size_t size, size_t alignment)
{
    return s_MemoryWrapper->AllocateAligned(size, alignment);
}

void TlsfFree(void* pointer)
{
    s_MemoryWrapper->Deallocate(pointer);
}

void* TlsfCalloc(size_t count, size_t size)
{
    // An overflowing product would hand out a block smaller than asked for.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = s_MemoryWrapper->AllocateAligned(count * size, kDefaultAlignment);
    if (block != nullptr)
        std::memset(block, 0, count * size);
    return block;
}

void* TlsfRealloc(void* pointer, size_t size)
{
    return s_MemoryWrapper->AlignedRealloc(pointer, size, kDefaultAlignment);
}

void* TlsfAlignedRealloc(void* pointer, size_t size, size_t alignment)
{
    return s_MemoryWrapper->AlignedRealloc(pointer, size, alignment);
}

// After clean-up: the runtime should allocate nothing more; each attempt is reported and fails.
void* dummyAlloc(size_t size)
{
    LogStringMsg("NATRUN Alloc called with %zu bytes after allocator was destroyed", size);
    return nullptr;
}

void* dummyAlignedAlloc(size_t size, size_t)
{
    LogStringMsg("NATRUN AlignedAlloc called with %zu bytes after allocator was destroyed", size);
    return nullptr;
}

void dummyFree(void*)
{
    LogString("NATRUN Free after allocator was destroyed");
}

void* dummyCalloc(size_t count, size_t size)
{
    LogStringMsg("NATRUN Calloc called with %zu bytes after allocator was destroyed", count * size);
    return nullptr;
}

void* dummyRealloc(void*, size_t size)
{
    LogStringMsg("NATRUN Realloc called with %zu bytes after allocator was destroyed", size);
    return nullptr;
}

void* dummyAlignedRealloc(void*, size_t size, size_t)
{
    LogStringMsg("NATRUN AlignedRealloc called with %zu bytes after allocator was destroyed", size);
    return nullptr;
}

// Static: the runtime keeps the pointer it is given for the rest of the process.
const NatrunMemoryCallbacks s_NatrunMemoryCallbacks = {TlsfAlloc,  TlsfAlignedAlloc, TlsfFree,          TlsfFree,
                                                       TlsfCalloc, TlsfRealloc,      TlsfAlignedRealloc};
const NatrunMemoryCallbacks s_NatrunDummyCallbacks = {dummyAlloc,  dummyAlignedAlloc, dummyFree,          dummyFree,
                                                      dummyCalloc, dummyRealloc,      dummyAlignedRealloc};
} // namespace

void InstallNatrunMemoryCallbacks()
{
    if (s_MemoryWrapper == nullptr)
        s_MemoryWrapper = OXLEN_NEW_AUTOLABEL_ALIGNED(NatrunMemoryWrapper, kMemScriptingNativeRuntime, 8, "Managers",
                                                      "NATRUNMemoryAllocator", kMemScriptingNativeRuntime);
    NatrunBinding::natrun_set_memory_callbacks(&s_NatrunMemoryCallbacks);
}

void UninstallNatrunMemoryCallbacks()
{
    if (s_MemoryWrapper != nullptr)
        OXLEN_DELETE(s_MemoryWrapper, kMemScriptingNativeRuntime);
    s_MemoryWrapper = nullptr;
    NatrunBinding::natrun_set_memory_callbacks(&s_NatrunDummyCallbacks);
}

bool AreNatrunMemoryCallbacksInstalled()
{
    return s_MemoryWrapper != nullptr;
}

uint64_t scripting_natrun_get_memory_allocated()
{
    return s_MemoryWrapper->GetAllocatedMemory();
}

const NatrunMemoryCallbacks& GetNatrunMemoryCallbacks()
{
    return s_NatrunMemoryCallbacks;
}

const NatrunMemoryCallbacks& GetNatrunDummyMemoryCallbacks()
{
    return s_NatrunDummyCallbacks;
}
