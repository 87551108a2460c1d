#include "External/platkit/SystemHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

namespace OxlenClassic
{
namespace
{
// Open-addressing set of block addresses, split into shards so that threads rarely contend.
// Tables come straight from the C library (calloc/free), never from the engine's allocators.
class BlockRegistry
{
public:
    void Insert(uintptr_t address)
    {
        Shard& shard = ShardOf(address);
        ShardLock lock(shard);
        if ((shard.count + 1) * 2 > shard.capacity)
            Grow(shard);
        size_t index = SlotOf(shard, address);
        while (shard.slots[index] != 0)
            index = (index + 1) & (shard.capacity - 1);
        shard.slots[index] = address;
        ++shard.count;
    }

    bool Remove(uintptr_t address)
    {
        Shard& shard = ShardOf(address);
        ShardLock lock(shard);
        if (shard.capacity == 0)
            return false;
        const size_t mask = shard.capacity - 1;
        size_t index = SlotOf(shard, address);
        while (shard.slots[index] != address)
        {
            if (shard.slots[index] == 0)
                return false;
            index = (index + 1) & mask;
        }
        // Backward-shift deletion keeps every probe chain unbroken without tombstones.
        size_t hole = index;
        for (size_t next = (hole + 1) & mask; shard.slots[next] != 0; next = (next + 1) & mask)
        {
            const size_t home = SlotOf(shard, shard.slots[next]);
            if (((next - home) & mask) >= ((next - hole) & mask))
            {
                shard.slots[hole] = shard.slots[next];
                hole = next;
            }
        }
        shard.slots[hole] = 0;
        --shard.count;
        return true;
    }

    bool Contains(uintptr_t address)
    {
        Shard& shard = ShardOf(address);
        ShardLock lock(shard);
        if (shard.capacity == 0)
            return false;
        for (size_t index = SlotOf(shard, address); shard.slots[index] != 0; index = (index + 1) & (shard.capacity - 1))
        {
            if (shard.slots[index] == address)
                return true;
        }
        return false;
    }

private:
    static constexpr int kShardCount = 64;
    static constexpr size_t kInitialCapacity = 256;

    struct alignas(64) Shard
    {
        std::atomic<bool> locked{false};
        uintptr_t* slots = nullptr;
        size_t capacity = 0;
        size_t count = 0;
    };

    class ShardLock
    {
    public:
        explicit ShardLock(Shard& shard) : m_Shard(shard)
        {
            while (m_Shard.locked.exchange(true, std::memory_order_acquire))
            {
                while (m_Shard.locked.load(std::memory_order_relaxed))
                    __builtin_ia32_pause();
            }
        }
        ~ShardLock() { m_Shard.locked.store(false, std::memory_order_release); }

    private:
        Shard& m_Shard;
    };

    static uint64_t Mix(uintptr_t address) { return (address >> 4) * 0x9E3779B97F4A7C15ull; }
    Shard& ShardOf(uintptr_t address) { return m_Shards[Mix(address) >> 58]; }
    static size_t SlotOf(const Shard& shard, uintptr_t address)
    {
        return static_cast<size_t>(Mix(address) ^ (Mix(address) >> 29)) & (shard.capacity - 1);
    }

    static void Grow(Shard& shard)
    {
        const size_t newCapacity = shard.capacity == 0 ? kInitialCapacity : shard.capacity * 2;
        uintptr_t* newSlots = static_cast<uintptr_t*>(calloc(newCapacity, sizeof(uintptr_t)));
        if (newSlots == nullptr)
            abort(); // the registry cannot lose track of live blocks
        uintptr_t* oldSlots = shard.slots;
        const size_t oldCapacity = shard.capacity;
        shard.slots = newSlots;
        shard.capacity = newCapacity;
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (oldSlots[i] == 0)
                continue;
            size_t index = SlotOf(shard, oldSlots[i]);
            while (newSlots[index] != 0)
                index = (index + 1) & (newCapacity - 1);
            newSlots[index] = oldSlots[i];
        }
        free(oldSlots);
    }

    Shard m_Shards[kShardCount];
};

// Constant-initialised: usable by the very first allocation of the process, never destroyed.
constinit BlockRegistry s_Registry;
} // namespace

void* SystemHeap_Allocate(size_t size, size_t alignment)
{
    void* block = nullptr;
    if (alignment > 8)
    {
        if (posix_memalign(&block, alignment, size) != 0)
            block = nullptr;
    }
    else
    {
        block = malloc(size);
    }
    if (block != nullptr)
        s_Registry.Insert(reinterpret_cast<uintptr_t>(block));
    return block;
}

void* SystemHeap_Reallocate(void* block, size_t size)
{
    if (block == nullptr)
        return size == 0 ? nullptr : SystemHeap_Allocate(size, 8);
    if (size == 0)
    {
        SystemHeap_Free(block);
        return nullptr;
    }
    // Unregister first: once realloc moved the block, another thread may be handed its old address.
    s_Registry.Remove(reinterpret_cast<uintptr_t>(block));
    void* newBlock = realloc(block, size);
    s_Registry.Insert(reinterpret_cast<uintptr_t>(newBlock != nullptr ? newBlock : block));
    return newBlock;
}

void SystemHeap_Free(void* block)
{
    if (block != nullptr && s_Registry.Remove(reinterpret_cast<uintptr_t>(block)))
        free(block);
}

size_t SystemHeap_GetSize(const void* block)
{
    if (block == nullptr || !s_Registry.Contains(reinterpret_cast<uintptr_t>(block)))
        return 0;
    return malloc_usable_size(const_cast<void*>(block));
}
} // namespace OxlenClassic
