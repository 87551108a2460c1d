#include "Runtime/Scripting/NatrunMemoryWrapper.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/TlsfHeap.h"

namespace
{
// In front of every large block.
struct LargeBlockHeader
{
    void* raw;
    size_t size;
};
static_assert(sizeof(LargeBlockHeader) == 2 * sizeof(void*));

LargeBlockHeader* HeaderOf(void* pointer)
{
    return static_cast<LargeBlockHeader*>(pointer) - 1;
}

size_t EffectiveAlignment(size_t alignment)
{
    return alignment < NatrunMemoryWrapper::kMinimumAlignment ? NatrunMemoryWrapper::kMinimumAlignment : alignment;
}
} // namespace

NatrunMemoryWrapper::NatrunMemoryWrapper(MemLabelId label) : m_Label(label), m_Pools(label) {}

NatrunMemoryWrapper::~NatrunMemoryWrapper()
{
    for (const Pool& pool : m_Pools)
        OXLEN_FREE(m_Label, pool.memory);
    if (m_ControlMemory != nullptr)
        OXLEN_FREE(m_Label, m_ControlMemory);
}

void* NatrunMemoryWrapper::AllocateAligned(size_t size, size_t alignment)
{
    Mutex::AutoLock lock(m_Mutex);
    return AllocateLocked(size, alignment);
}

void NatrunMemoryWrapper::Deallocate(void* pointer)
{
    Mutex::AutoLock lock(m_Mutex);
    DeallocateLocked(pointer);
}

void* NatrunMemoryWrapper::AlignedRealloc(void* pointer, size_t size, size_t alignment)
{
    Mutex::AutoLock lock(m_Mutex);
    if (pointer == nullptr)
        return AllocateLocked(size, alignment);
    if (size == 0)
    {
        DeallocateLocked(pointer);
        return nullptr;
    }
    alignment = EffectiveAlignment(alignment);
    if (IsInPool(pointer) && size <= kLargeBlockThreshold)
    {
        if (void* resized = tlsf_realloc_align_inplace(m_Heap, pointer, alignment, size))
            return resized;
    }
    void* moved = AllocateLocked(size, alignment);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = BlockSize(pointer);
    std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
    DeallocateLocked(pointer);
    return moved;
}

void* NatrunMemoryWrapper::AllocateLocked(size_t size, size_t alignment)
{
    if (size == 0)
        size = 1;
    alignment = EffectiveAlignment(alignment);
    if (size <= kLargeBlockThreshold)
    {
        if (void* block = AllocateSmall(size, alignment))
            return block;
    }
    return AllocateLarge(size, alignment);
}

void NatrunMemoryWrapper::DeallocateLocked(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (IsInPool(pointer))
    {
        tlsf_free(m_Heap, pointer);
        return;
    }
    LargeBlockHeader* header = HeaderOf(pointer);
    m_LargeBlockBytes -= header->size;
    OXLEN_FREE(m_Label, header->raw);
}

void* NatrunMemoryWrapper::AllocateSmall(size_t size, size_t alignment)
{
    if (m_Heap != nullptr)
    {
        if (void* block = tlsf_memalign(m_Heap, alignment, size))
            return block;
    }
    if (!AddPool())
        return nullptr;
    // A fresh pool may still not fit a block of a large alignment: the caller then makes it large.
    return tlsf_memalign(m_Heap, alignment, size);
}

void* NatrunMemoryWrapper::AllocateLarge(size_t size, size_t alignment)
{
    const size_t total = size + alignment + sizeof(LargeBlockHeader);
    if (total < size)
        return nullptr;
    void* raw = OXLEN_MALLOC_NULL(m_Label, total);
    if (raw == nullptr)
        return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(LargeBlockHeader);
    void* block = reinterpret_cast<void*>((first + alignment - 1) / alignment * alignment);
    LargeBlockHeader* header = HeaderOf(block);
    header->raw = raw;
    header->size = size;
    m_LargeBlockBytes += size;
    return block;
}

bool NatrunMemoryWrapper::AddPool()
{
    if (m_Heap == nullptr)
    {
        m_ControlMemory = OXLEN_MALLOC_NULL(m_Label, tlsf_size());
        if (m_ControlMemory == nullptr)
            return false;
        m_Heap = tlsf_create(m_ControlMemory);
        m_PoolBytes += tlsf_size();
    }
    char* memory = static_cast<char*>(OXLEN_MALLOC_NULL(m_Label, kPoolSize));
    if (memory == nullptr)
        return false;
    if (tlsf_add_pool(m_Heap, memory, kPoolSize) == nullptr)
    {
        OXLEN_FREE(m_Label, memory);
        return false;
    }
    m_Pools.push_back(Pool{memory, kPoolSize});
    m_PoolBytes += kPoolSize;
    return true;
}

bool NatrunMemoryWrapper::IsInPool(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    for (const Pool& pool : m_Pools)
    {
        if (address >= pool.memory && address < pool.memory + pool.size)
            return true;
    }
    return false;
}

size_t NatrunMemoryWrapper::BlockSize(void* pointer) const
{
    return IsInPool(pointer) ? tlsf_block_size(pointer) : HeaderOf(pointer)->size;
}
