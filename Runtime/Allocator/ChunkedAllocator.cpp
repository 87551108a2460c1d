#include "Runtime/Allocator/ChunkedAllocator.h"

namespace OxlenClassic
{
namespace detail
{
namespace
{
uint32_t Log2Ceiling(size_t value)
{
    return value <= 1 ? 0 : static_cast<uint32_t>(64 - __builtin_clzll(value - 1));
}
} // namespace

chunked_allocator::chunked_allocator(LowLevelVirtualAllocator& virtualAllocator, uint16_t allocatorIdentifier,
                                     size_t blockSize, uint32_t maxBlocks)
    : m_LowLevel(virtualAllocator, allocatorIdentifier),
      m_MaxBlockCount(maxBlocks < 2 ? 2 : (maxBlocks > kMaxBlocks ? kMaxBlocks : maxBlocks)),
      m_Log2BlockSize(Log2Ceiling(blockSize))
{
    m_BlockSize = size_t(1) << m_Log2BlockSize;
    m_MaxRequest = kMaxRequestBlocks * m_BlockSize;
    // Room for the adds of failed attempts on a word that holds no block.
    m_OffsetLimit = (uint64_t(1) << 55) - 8192 * uint64_t(m_BlockSize);
    m_Word.store(Encode(kNoBlock, 0, m_OffsetLimit), std::memory_order_relaxed);
    m_FreeMask.store(InitialFreeMask(), std::memory_order_relaxed);
}

chunked_allocator::~chunked_allocator()
{
    deallocate_all();
}

void* chunked_allocator::allocate(size_t n, uint32_t& blockIndex)
{
    if (n > m_MaxRequest)
        return nullptr;
    for (;;)
    {
        const uint64_t seen = m_Word.fetch_add(n, std::memory_order_acq_rel);
        const uint32_t index = IndexOf(seen);
        const uint64_t offset = OffsetOf(seen);
        if (index != kNoBlock && (uint64_t(m_BlockSize) << ClassOf(seen)) >= offset + n)
        {
            blockIndex = index;
            return m_Blocks[index].base.load(std::memory_order_acquire) + offset;
        }

        // The current block is exhausted, or there is none.
        bool retry = false;
        bool bytesTakenBack = false;
        if (m_FreeMask.load(std::memory_order_acquire) != 0)
        {
            SimpleLock::AutoLock lock(m_Lock);
            if (IndexOf(m_Word.load(std::memory_order_acquire)) == index)
            {
                uint32_t newIndex = 0;
                uint32_t newClass = 0;
                if (AllocateBlock(n, newIndex, newClass))
                {
                    const uint64_t retired = m_Word.exchange(Encode(newIndex, newClass, 0), std::memory_order_acq_rel);
                    if (IndexOf(retired) != kNoBlock)
                        m_LiveBytes[IndexOf(retired)].fetch_add(static_cast<int64_t>(OffsetOf(retired)),
                                                                std::memory_order_acq_rel);
                    m_FreeMask.fetch_and(~(uint64_t(1) << newIndex), std::memory_order_acq_rel);
                    retry = true;
                }
            }
            else
            {
                retry = true; // another thread switched blocks meanwhile
            }
        }
        else if (IndexOf(m_Word.load(std::memory_order_acquire)) != index)
        {
            retry = true;
        }
        else if (offset >= m_OffsetLimit)
        {
            // No block to count the bytes against: take them back from the word.
            uint64_t current = m_Word.load(std::memory_order_acquire);
            while (IndexOf(current) == index &&
                   !m_Word.compare_exchange_weak(current, current - n, std::memory_order_acq_rel))
            {
            }
            bytesTakenBack = IndexOf(current) == index;
            retry = !bytesTakenBack;
        }

        // The failed attempt's bytes stay in the word's offset and are counted when the block is
        // retired; they must not count as live.
        if (!bytesTakenBack && index != kNoBlock)
            ReleaseBytes(index, n);
        if (!retry)
            return nullptr;
    }
}

void chunked_allocator::deallocate(void*, size_t n, uint32_t blockIndex)
{
    ReleaseBytes(blockIndex, n);
}

void chunked_allocator::ReleaseBytes(uint32_t index, size_t n)
{
    const int64_t previous = m_LiveBytes[index].fetch_sub(static_cast<int64_t>(n), std::memory_order_acq_rel);
    // Only a retired block holds a positive count: this was its last live byte.
    if (previous == static_cast<int64_t>(n))
        MarkFree(index);
}

void chunked_allocator::MarkFree(uint32_t index)
{
    SimpleLock::AutoLock lock(m_Lock);
    m_FreeMask.fetch_or(uint64_t(1) << index, std::memory_order_acq_rel);
}

bool chunked_allocator::AllocateBlock(size_t n, uint32_t& index, uint32_t& sizeClass)
{
    const uint64_t freeMask = m_FreeMask.load(std::memory_order_acquire);
    if (freeMask == 0)
        return false;
    const size_t rounded = (n + m_BlockSize - 1) & ~(m_BlockSize - 1);
    const uint32_t neededClass = Log2Ceiling(rounded) - m_Log2BlockSize;

    for (uint64_t mask = freeMask; mask != 0; mask &= mask - 1)
    {
        const uint32_t candidate = static_cast<uint32_t>(__builtin_ctzll(mask));
        if (m_Blocks[candidate].size.load(std::memory_order_relaxed) != 0 && m_SizeClass[candidate] >= neededClass)
        {
            index = candidate;
            sizeClass = m_SizeClass[candidate];
            m_Generation[candidate].store(m_CurrentGeneration.load(std::memory_order_relaxed),
                                          std::memory_order_relaxed);
            return true;
        }
    }

    const uint32_t lowest = static_cast<uint32_t>(__builtin_ctzll(freeMask));
    const size_t newSize = m_BlockSize << neededClass;
    const size_t oldSize = m_Blocks[lowest].size.load(std::memory_order_relaxed);
    if (oldSize != 0)
    {
        if (!resize_block(lowest, oldSize, newSize))
            return false;
    }
    else
    {
        char* base = static_cast<char*>(LocalLowLevelAllocatorProxy(m_LowLevel).allocate(newSize));
        if (base == nullptr)
            return false;
        m_Blocks[lowest].base.store(base, std::memory_order_release);
        m_Blocks[lowest].size.store(newSize, std::memory_order_release);
        m_TotalCommitted.fetch_add(newSize, std::memory_order_relaxed);
        ++m_BlocksWithMemory;
    }
    m_SizeClass[lowest] = static_cast<uint8_t>(neededClass);
    m_Generation[lowest].store(m_CurrentGeneration.load(std::memory_order_relaxed), std::memory_order_relaxed);
    index = lowest;
    sizeClass = neededClass;
    return true;
}

bool chunked_allocator::resize_block(uint32_t index, size_t oldSize, size_t newSize)
{
    char* base = static_cast<char*>(LocalLowLevelAllocatorProxy(m_LowLevel).allocate(newSize));
    if (base == nullptr)
        return false;
    deallocate_block(index, oldSize);
    m_Blocks[index].base.store(base, std::memory_order_release);
    m_Blocks[index].size.store(newSize, std::memory_order_release);
    m_TotalCommitted.fetch_add(newSize, std::memory_order_relaxed);
    return true;
}

void chunked_allocator::deallocate_block(uint32_t index, size_t size)
{
    LocalLowLevelAllocatorProxy(m_LowLevel).deallocate(m_Blocks[index].base.load(std::memory_order_relaxed), size);
    m_Blocks[index].base.store(nullptr, std::memory_order_release);
    m_Blocks[index].size.store(0, std::memory_order_release);
    m_TotalCommitted.fetch_sub(size, std::memory_order_relaxed);
}

void chunked_allocator::deallocate_all()
{
    SimpleLock::AutoLock lock(m_Lock);
    for (uint32_t i = 0; i < kMaxBlocks; ++i)
    {
        const size_t size = m_Blocks[i].size.load(std::memory_order_relaxed);
        if (size != 0)
            deallocate_block(i, size);
        m_LiveBytes[i].store(0, std::memory_order_relaxed);
        m_SizeClass[i] = 0;
        m_Generation[i].store(0, std::memory_order_relaxed);
    }
    m_BlocksWithMemory = 0;
    m_FreeMask.store(InitialFreeMask(), std::memory_order_release);
    m_Word.store(Encode(kNoBlock, 0, m_OffsetLimit), std::memory_order_release);
}

uint32_t chunked_allocator::block_stats(block_stat (&out)[kMaxBlocks]) const
{
    const uint64_t word = m_Word.load(std::memory_order_acquire);
    const uint64_t freeMask = m_FreeMask.load(std::memory_order_acquire);
    uint32_t count = 0;
    for (uint32_t i = 0; i < kMaxBlocks; ++i)
    {
        const size_t size = m_Blocks[i].size.load(std::memory_order_acquire);
        if (size == 0 || (freeMask & (uint64_t(1) << i)) != 0)
            continue;
        int64_t live = m_LiveBytes[i].load(std::memory_order_acquire);
        if (IndexOf(word) == i)
            live += static_cast<int64_t>(OffsetOf(word));
        out[count++] = {m_Blocks[i].base.load(std::memory_order_acquire), live, size, i,
                        m_Generation[i].load(std::memory_order_relaxed)};
    }
    return count;
}

void chunked_allocator::set_current_generation(uint8_t generation)
{
    m_CurrentGeneration.store(generation, std::memory_order_relaxed);
}

void chunked_allocator::stamp_current_block(uint8_t generation)
{
    const uint32_t index = IndexOf(m_Word.load(std::memory_order_acquire));
    if (index != kNoBlock)
        m_Generation[index].store(generation, std::memory_order_relaxed);
}
} // namespace detail
} // namespace OxlenClassic
