#include "Runtime/Scripting/NatrunMemoryWrapper.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/TlsfHeap.h"

namespace
{
constexpr int kPoolShift = 14;
static_assert(NatrunMemoryWrapper::kPoolSize == size_t(1) << kPoolShift);
constexpr uintptr_t kPoolMask = NatrunMemoryWrapper::kPoolSize - 1;
constexpr size_t kBucketReserve = 8;

// The two words in front of a large block: the requested size, then the block's start.
struct LargeBlockHeader
{
    size_t size;
    void* start;
};
static_assert(sizeof(LargeBlockHeader) == NatrunMemoryWrapper::kMinimumAlignment);

LargeBlockHeader* HeaderOf(void* pointer)
{
    return static_cast<LargeBlockHeader*>(pointer) - 1;
}

size_t EffectiveAlignment(size_t alignment)
{
    return alignment < NatrunMemoryWrapper::kMinimumAlignment ? NatrunMemoryWrapper::kMinimumAlignment : alignment;
}

void* PoolOf(const void* pointer)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) & ~kPoolMask);
}

size_t Smaller(size_t a, size_t b)
{
    return a < b ? a : b;
}

// Pools are handed to the heap 8 bytes into their page, and every request is sized 8 modulo 16
// (at least the heap's 24-byte minimum): with the heap's 8-byte size word in front of each
// payload, every block then spans a multiple of 16 bytes from a 16-aligned first payload, so
// 16-aligned payloads come from the heap's plain search instead of its slower search for an
// aligned gap. The constructor checks that the heap lays out pools so.
constexpr size_t kPoolHandleOffset = 8;
constexpr size_t kHeapAlignment = 8;

size_t HeapRequest(size_t size)
{
    const size_t least = size < 24 ? 24 : size;
    return (least + 7) / 16 * 16 + 8;
}

void* PoolHandle(void* pool)
{
    return static_cast<char*>(pool) + kPoolHandleOffset;
}
} // namespace

uint32_t NatrunMemoryWrapper::PoolBucket(uintptr_t address)
{
    uint64_t k = static_cast<uint64_t>(address) >> kPoolShift;
    k = (k << 15) + ~k;
    k ^= k >> 12;
    k *= 5;
    uint32_t h = static_cast<uint32_t>((k >> 4) ^ k);
    h *= 2057;
    h ^= h >> 16;
    return h & (kPoolBucketCount - 1);
}

NatrunMemoryWrapper::NatrunMemoryWrapper(MemLabelId label) : m_Label(label)
{
    for (dynamic_array<void*>& bucket : m_PoolIndex)
    {
        bucket = dynamic_array<void*>(label);
        bucket.reserve(kBucketReserve);
    }
    m_ControlMemory = OXLEN_MALLOC_ALIGNED(m_Label, tlsf_size(), 16);
    m_ReservedBytes += tlsf_size();
    m_Tlsf = tlsf_create(m_ControlMemory);
    AddMemory();
    void* first = tlsf_memalign(m_Tlsf, kHeapAlignment, HeapRequest(1));
    void* second = tlsf_memalign(m_Tlsf, kHeapAlignment, HeapRequest(40));
    m_PlainSearchAligns = reinterpret_cast<uintptr_t>(first) % kMinimumAlignment == 0 &&
                          reinterpret_cast<uintptr_t>(second) % kMinimumAlignment == 0;
    tlsf_free(m_Tlsf, first);
    tlsf_free(m_Tlsf, second);
}

NatrunMemoryWrapper::~NatrunMemoryWrapper()
{
    for (dynamic_array<void*>& bucket : m_PoolIndex)
    {
        for (void* pool : bucket)
            OXLEN_FREE(m_Label, pool);
    }
    tlsf_destroy(m_Tlsf);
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
    if (pointer != nullptr && size == 0)
    {
        DeallocateLocked(pointer);
        return nullptr;
    }
    alignment = EffectiveAlignment(alignment);
    if (pointer == nullptr)
        return AllocateLocked(size, alignment);

    void* pool = FindPool(pointer);
    if (pool != nullptr && size <= kLargeBlockThreshold)
    {
        if (void* resized = ReallocInPool(pointer, pool, size, alignment))
            return resized;
    }
    // Across the limit, between large blocks, or an alignment no pool can hold: move the bytes.
    const size_t oldSize = pool != nullptr ? tlsf_block_size(pointer) : HeaderOf(pointer)->size;
    void* moved = size <= kLargeBlockThreshold && pool == nullptr ? AllocateLocked(size, alignment)
                                                                  : AllocateLarge(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, Smaller(oldSize, size));
    DeallocateLocked(pointer);
    return moved;
}

size_t NatrunMemoryWrapper::GetPoolCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (const dynamic_array<void*>& bucket : m_PoolIndex)
        count += bucket.size();
    return count;
}

void* NatrunMemoryWrapper::AllocateLocked(size_t size, size_t alignment)
{
    if (size == 0)
        size = 1;
    alignment = EffectiveAlignment(alignment);
    if (size > kLargeBlockThreshold)
        return AllocateLarge(size, alignment);
    if (void* block = HeapAllocate(size, alignment))
        return block;
    void* fresh = AddMemory();
    if (fresh == nullptr)
        return nullptr;
    if (void* block = HeapAllocate(size, alignment))
        return block;
    // Not even an empty pool holds it (a large alignment): keeping the pool would only waste it.
    RemoveMemoryIfPoolIsEmpty(fresh);
    return AllocateLarge(size, alignment);
}

void NatrunMemoryWrapper::DeallocateLocked(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (void* pool = FindPool(pointer))
    {
        tlsf_free(m_Tlsf, pointer);
        RemoveMemoryIfPoolIsEmpty(pool);
        return;
    }
    FreeLarge(pointer);
}

void* NatrunMemoryWrapper::AllocateLarge(size_t size, size_t alignment)
{
    if (size > SIZE_MAX - alignment)
        return nullptr;
    char* start = static_cast<char*>(malloc_internal(alignment + size, alignment, m_Label,
                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (start == nullptr)
        return nullptr;
    void* block = start + alignment;
    *HeaderOf(block) = LargeBlockHeader{size, start};
    m_LargeBytes += size;
    return block;
}

void NatrunMemoryWrapper::FreeLarge(void* pointer)
{
    const LargeBlockHeader header = *HeaderOf(pointer);
    m_LargeBytes -= header.size;
    OXLEN_FREE(m_Label, header.start);
}

void* NatrunMemoryWrapper::ReallocInPool(void* pointer, void* pool, size_t size, size_t alignment)
{
    void* resized = tlsf_realloc_align(m_Tlsf, pointer, HeapAlignment(alignment), HeapRequest(size));
    void* fresh = nullptr;
    if (resized == nullptr && (fresh = AddMemory()) != nullptr)
    {
        resized = tlsf_realloc_align(m_Tlsf, pointer, HeapAlignment(alignment), HeapRequest(size));
        if (resized == nullptr)
            RemoveMemoryIfPoolIsEmpty(fresh);
    }
    // The block may have moved out of its pool.
    if (resized != nullptr)
        RemoveMemoryIfPoolIsEmpty(pool);
    return resized;
}

void* NatrunMemoryWrapper::HeapAllocate(size_t size, size_t alignment)
{
    return tlsf_memalign(m_Tlsf, HeapAlignment(alignment), HeapRequest(size));
}

size_t NatrunMemoryWrapper::HeapAlignment(size_t alignment) const
{
    return alignment == kMinimumAlignment && m_PlainSearchAligns ? kHeapAlignment : alignment;
}

void* NatrunMemoryWrapper::AddMemory()
{
    void* pool =
        malloc_internal(kPoolSize, kPoolSize, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (pool == nullptr)
        return nullptr;
    tlsf_add_pool(m_Tlsf, PoolHandle(pool), kPoolSize - kPoolHandleOffset);
    m_PoolIndex[PoolBucket(reinterpret_cast<uintptr_t>(pool))].push_back(pool);
    m_ReservedBytes += kPoolSize;
    return pool;
}

void NatrunMemoryWrapper::RemoveMemoryIfPoolIsEmpty(void* pool)
{
    if (!tlsf_pool_can_be_removed(m_Tlsf, PoolHandle(pool)))
        return;
    tlsf_remove_pool(m_Tlsf, PoolHandle(pool));
    OXLEN_FREE(m_Label, pool);
    dynamic_array<void*>& bucket = m_PoolIndex[PoolBucket(reinterpret_cast<uintptr_t>(pool))];
    for (void*& entry : bucket)
    {
        if (entry == pool)
        {
            entry = bucket.back();
            bucket.pop_back();
            break;
        }
    }
    m_ReservedBytes -= kPoolSize;
}

void* NatrunMemoryWrapper::FindPool(const void* pointer) const
{
    void* pool = PoolOf(pointer);
    for (void* entry : m_PoolIndex[PoolBucket(reinterpret_cast<uintptr_t>(pool))])
    {
        if (entry == pool)
            return pool;
    }
    return nullptr;
}
