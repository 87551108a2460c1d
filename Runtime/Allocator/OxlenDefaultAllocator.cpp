#include "Runtime/Allocator/OxlenDefaultAllocator.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Page table: one bit per 16-byte granule at which a live block's user pointer starts.
// Levels by address bits: root 25-31, second 18-24, third 13-17, leaf word 9-12, bit 4-8.
struct Leaf
{
    uint32_t bits[16];
    uint32_t count;
};
struct ThirdTable
{
    Leaf* children[32];
    uint64_t count;
};
struct SecondTable
{
    ThirdTable* children[128];
    uint64_t count;
};
struct RootTable
{
    SecondTable* children[128];
    uint64_t count;
};
static_assert(sizeof(Leaf) == 68);
static_assert(sizeof(ThirdTable) == 264);
static_assert(sizeof(SecondTable) == 1032);
static_assert(sizeof(RootTable) == 1032);

struct PageTableIndex
{
    explicit PageTableIndex(uintptr_t address)
        : root((address >> 25) & 127), second((address >> 18) & 127), third((address >> 13) & 31),
          word((address >> 9) & 15), bit((address >> 4) & 31)
    {
    }
    size_t root, second, third, word, bit;
};

template <typename T>
T* CreateTable()
{
    return static_cast<T*>(MemoryManager::LowLevelCAllocate(1, sizeof(T)));
}

template <typename T>
void FreeTable(T* table)
{
    MemoryManager::LowLevelFree(table, sizeof(T));
}

using Header = AllocationHeader;
} // namespace

template <typename LLAlloc>
OxlenDefaultAllocator<LLAlloc>::OxlenDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <typename LLAlloc>
OxlenDefaultAllocator<LLAlloc>::~OxlenDefaultAllocator() = default;

template <typename LLAlloc>
void** OxlenDefaultAllocator<LLAlloc>::FindRootTable(uintptr_t address, bool create)
{
    // Open addressing over the upper 32 bits; keys are never removed, so a probe ends at the
    // first unused slot.
    const uint32_t key = static_cast<uint32_t>(address >> 32);
    const uint32_t start = (key * 0x9E3779B1u) >> 24;
    for (int probe = 0; probe < kPageTableSlots; ++probe)
    {
        PageTableSlot& slot = m_Slots[(start + probe) % kPageTableSlots];
        if (slot.used && slot.key == key)
            return &slot.rootTable;
        if (!slot.used)
        {
            if (!create)
                return nullptr;
            slot.used = true;
            slot.key = key;
            return &slot.rootTable;
        }
    }
    return nullptr;
}

template <typename LLAlloc>
bool OxlenDefaultAllocator<LLAlloc>::RegisterBlock(void* block, size_t size)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const PageTableIndex index(address);
    Mutex::AutoLock lock(m_Mutex);

    void** rootSlot = FindRootTable(address, true);
    if (rootSlot == nullptr)
    {
        ErrorString("Using memoryadresses from more than 16GB of memory");
        return false;
    }
    // Missing tables are created zero-filled; a table that cannot be created refuses the block
    // (tables created so far stay, empty, for the next registration).
    size_t tableBytes = 0;
    auto ensure = [&tableBytes](auto*& table, uint64_t* parentCount)
    {
        using Table = std::remove_reference_t<decltype(*table)>;
        if (table != nullptr)
            return true;
        table = CreateTable<Table>();
        if (table == nullptr)
            return false;
        tableBytes += sizeof(Table);
        if (parentCount != nullptr)
            ++*parentCount;
        return true;
    };
    auto& root = reinterpret_cast<RootTable*&>(*rootSlot);
    bool created = ensure(root, nullptr);
    SecondTable** second = created ? &root->children[index.root] : nullptr;
    created = created && ensure(*second, &root->count);
    ThirdTable** third = created ? &(*second)->children[index.second] : nullptr;
    created = created && ensure(*third, &(*second)->count);
    Leaf** leaf = created ? &(*third)->children[index.third] : nullptr;
    created = created && ensure(*leaf, &(*third)->count);
    m_BookKeepingMemoryUsage.fetch_add(tableBytes, std::memory_order_relaxed);
    if (!created)
        return false;

    (*leaf)->bits[index.word] |= 1u << index.bit;
    (*leaf)->count++;
    RegisterAllocationData(size, kOverhead);
    return true;
}

template <typename LLAlloc>
void OxlenDefaultAllocator<LLAlloc>::UnregisterBlock(void* block, size_t size)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const PageTableIndex index(address);
    Mutex::AutoLock lock(m_Mutex);

    RegisterDeallocationData(size, kOverhead);
    void** rootSlot = FindRootTable(address, false);
    auto& root = reinterpret_cast<RootTable*&>(*rootSlot);
    SecondTable*& second = root->children[index.root];
    ThirdTable*& third = second->children[index.second];
    Leaf*& leaf = third->children[index.third];
    leaf->bits[index.word] &= ~(1u << index.bit);

    // Free tables that became empty, going up the levels.
    size_t tableBytes = 0;
    if (--leaf->count == 0)
    {
        FreeTable(leaf);
        leaf = nullptr;
        tableBytes += sizeof(Leaf);
        if (--third->count == 0)
        {
            FreeTable(third);
            third = nullptr;
            tableBytes += sizeof(ThirdTable);
            if (--second->count == 0)
            {
                FreeTable(second);
                second = nullptr;
                tableBytes += sizeof(SecondTable);
                if (--root->count == 0)
                {
                    FreeTable(root);
                    root = nullptr;
                    tableBytes += sizeof(RootTable);
                }
            }
        }
    }
    m_BookKeepingMemoryUsage.fetch_sub(tableBytes, std::memory_order_relaxed);
}

template <typename LLAlloc>
void* OxlenDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    void* raw = LLAlloc::Malloc(size + alignment + 15);
    if (raw == nullptr)
        return nullptr;
    void* block = Header::Set(raw, size, Header::CalculatePadding(raw, alignment));
    if (!RegisterBlock(block, size))
    {
        // A block missing from the page table could never be freed again: refuse it.
        LLAlloc::Free(raw, size + alignment + 15);
        return nullptr;
    }
    return block;
}

template <typename LLAlloc>
void* OxlenDefaultAllocator<LLAlloc>::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);

    const size_t oldSize = Header::GetRequestedSize(block);
    const size_t oldPadding = Header::GetPadding(block);
    void* oldRaw = Header::GetRawStart(block);
    const size_t keptBytes = size < oldSize ? size : oldSize;
    // The user bytes still sit at the old padding after the heap copy: the new raw block must
    // hold them there as well as at their new place.
    size_t rawSize = size + alignment + 15;
    if (rawSize < oldPadding + Header::kHeaderSize + keptBytes)
        rawSize = oldPadding + Header::kHeaderSize + keptBytes;

    UnregisterBlock(block, oldSize);
    uint8_t* raw = static_cast<uint8_t*>(LLAlloc::Realloc(oldRaw, rawSize, oldSize + kOverhead));
    if (raw == nullptr)
    {
        RegisterBlock(block, oldSize);
        return nullptr;
    }
    const size_t padding = Header::CalculatePadding(raw, alignment);
    if (padding != oldPadding)
        memmove(raw + padding + Header::kHeaderSize, raw + oldPadding + Header::kHeaderSize, keptBytes);
    void* newBlock = Header::Set(raw, size, padding);
    if (!RegisterBlock(newBlock, size))
    {
        LLAlloc::Free(raw, size + kOverhead);
        return nullptr;
    }
    return newBlock;
}

template <typename LLAlloc>
void OxlenDefaultAllocator<LLAlloc>::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    const size_t size = Header::GetRequestedSize(block);
    void* raw = Header::GetRawStart(block);
    UnregisterBlock(block, size);
    LLAlloc::Free(raw, size + kOverhead);
}

template <typename LLAlloc>
bool OxlenDefaultAllocator<LLAlloc>::Contains(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (block == nullptr || (address & 15) != 0)
        return false;
    const PageTableIndex index(address);
    Mutex::AutoLock lock(m_Mutex);
    void** rootSlot = const_cast<OxlenDefaultAllocator*>(this)->FindRootTable(address, false);
    const RootTable* root = rootSlot ? static_cast<const RootTable*>(*rootSlot) : nullptr;
    if (root == nullptr || root->children[index.root] == nullptr)
        return false;
    const ThirdTable* third = root->children[index.root]->children[index.second];
    if (third == nullptr || third->children[index.third] == nullptr)
        return false;
    return (third->children[index.third]->bits[index.word] & (1u << index.bit)) != 0;
}

template <typename LLAlloc>
size_t OxlenDefaultAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    return Header::GetRequestedSize(block);
}

template <typename LLAlloc>
void* OxlenDefaultAllocator<LLAlloc>::GetProfilerHeader(const void* block) const
{
    return Header::GetProfilerHeader(block);
}

template <typename LLAlloc>
bool OxlenDefaultAllocator<LLAlloc>::ValidateIntegrity(const void* block)
{
    return Header::ValidateIntegrity(Header::GetRawStart(block));
}

template <typename LLAlloc>
void OxlenDefaultAllocator<LLAlloc>::WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback,
                                                     RegionEndCallback) const
{
    if (allocationCallback == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    auto reportTable = [&](void* table, size_t size) {
        allocationCallback(table, size, nullptr, 0, AllocationReportingData{table, size, 0, 0, nullptr});
    };
    for (const PageTableSlot& slot : m_Slots)
    {
        const RootTable* root = static_cast<const RootTable*>(slot.rootTable);
        if (root == nullptr)
            continue;
        reportTable(const_cast<RootTable*>(root), sizeof(RootTable));
        for (size_t r = 0; r < 128; ++r)
        {
            const SecondTable* second = root->children[r];
            if (second == nullptr)
                continue;
            reportTable(const_cast<SecondTable*>(second), sizeof(SecondTable));
            for (size_t s = 0; s < 128; ++s)
            {
                const ThirdTable* third = second->children[s];
                if (third == nullptr)
                    continue;
                reportTable(const_cast<ThirdTable*>(third), sizeof(ThirdTable));
                for (size_t t = 0; t < 32; ++t)
                {
                    const Leaf* leaf = third->children[t];
                    if (leaf == nullptr)
                        continue;
                    reportTable(const_cast<Leaf*>(leaf), sizeof(Leaf));
                    for (size_t w = 0; w < 16; ++w)
                    {
                        for (uint32_t bits = leaf->bits[w]; bits != 0; bits &= bits - 1)
                        {
                            const uintptr_t address = (uintptr_t(slot.key) << 32) | (r << 25) | (s << 18) | (t << 13) |
                                                      (w << 9) | (uintptr_t(__builtin_ctz(bits)) << 4);
                            void* block = reinterpret_cast<void*>(address);
                            const size_t size = Header::GetRequestedSize(block);
                            const AllocationReportingData data{
                                Header::GetRawStart(block), size + kOverhead, static_cast<int32_t>(kOverhead),
                                static_cast<uint32_t>(Header::GetPadding(block)), Header::GetProfilerHeader(block)};
                            allocationCallback(block, size, nullptr, 0, data);
                        }
                    }
                }
            }
        }
    }
}

template class OxlenDefaultAllocator<LowLevelAllocator>;
