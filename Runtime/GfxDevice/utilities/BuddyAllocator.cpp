#include "Runtime/GfxDevice/utilities/BuddyAllocator.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/HashSetDetail.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace allocutil
{
namespace
{
using core::hash_set_detail::next_power_of_two;

constexpr uint32_t kMaxBlockSizeLimit = uint32_t(1) << 31;
// Offsets are 32-bit: the whole space must end at or below 2^32.
constexpr uint64_t kAddressSpace = uint64_t(1) << 32;

uint8_t Log2(uint64_t powerOfTwo)
{
    return static_cast<uint8_t>(__builtin_ctzll(powerOfTwo));
}

uint64_t Bit(uint64_t index)
{
    return uint64_t(1) << (index % 64);
}

std::atomic_ref<long long> Word(dynamic_array<long long>& bits, uint64_t index)
{
    return std::atomic_ref<long long>(bits[index / 64]);
}

// Clears the lowest set bit of the word, if it has one; the bit's position or -1.
int TakeLowestBit(std::atomic_ref<long long> word)
{
    long long bits = word.load(std::memory_order_relaxed);
    while (bits != 0)
    {
        const uint64_t set = static_cast<uint64_t>(bits);
        if (word.compare_exchange_weak(bits, static_cast<long long>(set & (set - 1)), std::memory_order_acq_rel,
                                       std::memory_order_relaxed))
            return __builtin_ctzll(set);
    }
    return -1;
}
} // namespace

// One record per level, level 0 for minimum-size blocks up to the top level for root blocks. Lives
// in one block with the level count in front of the records.
class BuddyAllocator::FreeBlockRegistry
{
public:
    struct Level
    {
        dynamic_array<long long> bits;      // bit i set: block i of this level is free
        dynamic_array<long long> allocated; // bit i set: block i of this level is handed out
        std::atomic<int32_t> freeCount{0};
        std::atomic<uint32_t> hint{0}; // word where a free block was last produced

        Level(const MemLabelId& label, uint32_t words) : bits(words, 0, label), allocated(words, 0, label) {}
    };

    static FreeBlockRegistry* Create(const MemLabelId& label, uint32_t levelCount, uint64_t minimumBlocks)
    {
        void* block = OXLEN_MALLOC_ALIGNED(label, sizeof(FreeBlockRegistry) + levelCount * sizeof(Level),
                                           alignof(FreeBlockRegistry));
        FreeBlockRegistry* registry = new (block) FreeBlockRegistry(levelCount);
        for (uint32_t level = 0; level < levelCount; ++level)
            new (&registry->levels()[level]) Level(label, static_cast<uint32_t>(((minimumBlocks >> level) + 63) / 64));
        return registry;
    }

    static void Destroy(FreeBlockRegistry* registry, const MemLabelId& label)
    {
        for (uint32_t level = 0; level < registry->m_LevelCount; ++level)
            registry->levels()[level].~Level();
        registry->~FreeBlockRegistry();
        OXLEN_FREE(label, registry);
    }

    Level& operator[](uint8_t level) { return levels()[level]; }
    const Level& operator[](uint8_t level) const { return const_cast<FreeBlockRegistry*>(this)->levels()[level]; }

private:
    explicit FreeBlockRegistry(uint32_t levelCount) : m_LevelCount(levelCount) {}
    Level* levels() { return std::launder(reinterpret_cast<Level*>(this + 1)); }

    alignas(Level) uint32_t m_LevelCount;
};

BuddyAllocator::BuddyAllocator(const MemLabelId& label, uint32_t minimumSize, uint32_t maximumSize, uint32_t rootCount)
    : m_Label(label), m_Registry(nullptr)
{
    if (minimumSize > kMaxBlockSizeLimit || maximumSize > kMaxBlockSizeLimit)
    {
        ErrorStringMsg("BuddyAllocator: block sizes %u and %u exceed the largest block of %u bytes", minimumSize,
                       maximumSize, kMaxBlockSizeLimit);
        minimumSize = std::min(minimumSize, kMaxBlockSizeLimit);
        maximumSize = std::min(maximumSize, kMaxBlockSizeLimit);
    }
    m_MinBlockSize = static_cast<uint32_t>(next_power_of_two(minimumSize));
    m_MaxBlockSize = static_cast<uint32_t>(next_power_of_two(std::max(maximumSize, m_MinBlockSize)));
    m_Log2Min = Log2(m_MinBlockSize);
    m_Log2Max = Log2(m_MaxBlockSize);
    m_TopLevel = static_cast<uint8_t>(m_Log2Max - m_Log2Min);

    // Free counts are signed 32-bit, and the last root block must end within 32-bit offsets.
    const uint64_t maxRoots = std::min<uint64_t>(kAddressSpace >> m_Log2Max, INT32_MAX);
    m_RootBlockCount = std::max<uint32_t>(rootCount, 1);
    if (m_RootBlockCount > maxRoots)
    {
        ErrorStringMsg("BuddyAllocator: %u root blocks of %u bytes exceed 32-bit offsets; using %u", m_RootBlockCount,
                       m_MaxBlockSize, static_cast<uint32_t>(maxRoots));
        m_RootBlockCount = static_cast<uint32_t>(maxRoots);
    }

    const uint64_t minimumBlocks = uint64_t(m_RootBlockCount) << m_TopLevel;
    m_Registry = FreeBlockRegistry::Create(m_Label, m_TopLevel + 1u, next_power_of_two(minimumBlocks));

    FreeBlockRegistry::Level& top = (*m_Registry)[m_TopLevel];
    for (uint64_t index = 0; index < m_RootBlockCount; ++index)
        top.bits[index / 64] |= static_cast<long long>(Bit(index));
    top.freeCount.store(static_cast<int32_t>(m_RootBlockCount));
}

BuddyAllocator::~BuddyAllocator()
{
    FreeBlockRegistry::Destroy(m_Registry, m_Label);
}

int64_t BuddyAllocator::InternalAllocate(uint8_t levelIndex)
{
    if (levelIndex > m_TopLevel)
        return -1;
    FreeBlockRegistry::Level& level = (*m_Registry)[levelIndex];
    if (level.freeCount.load(std::memory_order_acquire) != 0)
    {
        const uint32_t hint = level.hint.load(std::memory_order_relaxed);
        int bit = TakeLowestBit(Word(level.bits, uint64_t(hint) * 64));
        uint32_t word = hint;
        for (uint32_t w = 0; bit < 0 && w < level.bits.size(); ++w)
        {
            bit = TakeLowestBit(Word(level.bits, uint64_t(w) * 64));
            word = w;
        }
        if (bit >= 0)
        {
            level.freeCount.fetch_sub(1, std::memory_order_relaxed);
            return int64_t(word) * 64 + bit;
        }
    }

    // Nothing free here: split a block of the level above and keep its second half free.
    const int64_t parent = InternalAllocate(static_cast<uint8_t>(levelIndex + 1));
    if (parent < 0)
        return -1;
    const uint64_t second = uint64_t(parent) * 2 + 1;
    Word(level.bits, second).fetch_or(static_cast<long long>(Bit(second)), std::memory_order_acq_rel);
    level.freeCount.fetch_add(1, std::memory_order_release);
    level.hint.store(static_cast<uint32_t>(second / 64), std::memory_order_relaxed);
    return parent * 2;
}

void BuddyAllocator::InternalFree(uint64_t index, uint8_t levelIndex)
{
    for (; levelIndex < m_TopLevel; ++levelIndex, index >>= 1)
    {
        FreeBlockRegistry::Level& level = (*m_Registry)[levelIndex];
        std::atomic_ref<long long> word = Word(level.bits, index);
        const uint64_t own = Bit(index);
        const uint64_t buddy = Bit(index ^ 1);
        long long bits = word.load(std::memory_order_relaxed);
        bool merged = false;
        for (;;)
        {
            // A free buddy is taken out and the pair goes up as one block; otherwise this block is free.
            merged = (static_cast<uint64_t>(bits) & buddy) != 0;
            const long long next = static_cast<long long>(merged ? static_cast<uint64_t>(bits) & ~buddy
                                                                 : static_cast<uint64_t>(bits) | own);
            if (word.compare_exchange_weak(bits, next, std::memory_order_acq_rel, std::memory_order_relaxed))
                break;
        }
        if (!merged)
        {
            level.freeCount.fetch_add(1, std::memory_order_release);
            return;
        }
        level.freeCount.fetch_sub(1, std::memory_order_relaxed);
        level.hint.store(static_cast<uint32_t>(index / 64), std::memory_order_relaxed);
    }
    FreeBlockRegistry::Level& top = (*m_Registry)[m_TopLevel];
    Word(top.bits, index).fetch_or(static_cast<long long>(Bit(index)), std::memory_order_acq_rel);
    top.freeCount.fetch_add(1, std::memory_order_release);
    top.hint.store(static_cast<uint32_t>(index / 64), std::memory_order_relaxed);
}

Chunk BuddyAllocator::Alloc(size_t size)
{
    if (size > m_MaxBlockSize)
    {
        ErrorStringMsg("BuddyAllocator: cannot allocate %zu bytes: more than the maximum block size of %u bytes", size,
                       m_MaxBlockSize);
        return kInvalidChunk;
    }
    const uint8_t level =
        size <= m_MinBlockSize ? 0 : static_cast<uint8_t>((64 - __builtin_clzll(size - 1)) - m_Log2Min);
    const int64_t index = InternalAllocate(level);
    if (index < 0)
        return kInvalidChunk;
    Word((*m_Registry)[level].allocated, uint64_t(index))
        .fetch_or(static_cast<long long>(Bit(uint64_t(index))), std::memory_order_relaxed);
    return {static_cast<uint32_t>(uint64_t(index) << (m_Log2Min + level)), static_cast<uint8_t>(level + 1)};
}

void BuddyAllocator::Free(Chunk chunk)
{
    if (chunk.level == 0)
        return;
    const uint8_t level = static_cast<uint8_t>(chunk.level - 1);
    const uint32_t shift = m_Log2Min + level;
    if (level > m_TopLevel || (chunk.offset & ((uint64_t(1) << shift) - 1)) != 0 ||
        (uint64_t(chunk.offset) >> shift) >= (uint64_t(m_RootBlockCount) << (m_TopLevel - level)))
    {
        ErrorStringMsg("BuddyAllocator: cannot free the chunk at offset %u of level %u: not a block of this allocator",
                       chunk.offset, chunk.level);
        return;
    }
    const uint64_t index = uint64_t(chunk.offset) >> shift;
    const long long previous = Word((*m_Registry)[level].allocated, index)
                                   .fetch_and(~static_cast<long long>(Bit(index)), std::memory_order_relaxed);
    if ((static_cast<uint64_t>(previous) & Bit(index)) == 0)
    {
        ErrorStringMsg("BuddyAllocator: cannot free the chunk at offset %u of %u bytes: it is not allocated",
                       chunk.offset, SizeOf(chunk));
        return;
    }
    InternalFree(index, level);
}

uint32_t BuddyAllocator::SizeOf(Chunk chunk) const
{
    if (chunk.level == 0 || chunk.level - 1 > m_TopLevel)
        return 0;
    return uint32_t(1) << (chunk.level - 1 + m_Log2Min);
}

bool BuddyAllocator::Empty() const
{
    return (*m_Registry)[m_TopLevel].freeCount.load(std::memory_order_acquire) ==
           static_cast<int32_t>(m_RootBlockCount);
}
} // namespace allocutil
