#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr int kMinBlockSize = 8;
constexpr int64_t kBubbleGranularity = 4096;
// The largest multiple of the granularity that the signed 32-bit bubble size holds.
constexpr int64_t kMaxBubbleSize = INT32_MAX & ~(kBubbleGranularity - 1);

int64_t RoundUpToBubbleGranularity(int64_t size)
{
    return (size + kBubbleGranularity - 1) & ~(kBubbleGranularity - 1);
}

// Free-list links are copied as bytes: a block size that is not a multiple of 8 leaves them unaligned.
void* ReadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}

size_t LiveBitWords(int blocksPerBubble)
{
    return (static_cast<size_t>(blocksPerBubble) + 63) / 64;
}

void InitializeStaticPools(void*)
{
    MemoryPool::StaticInitialize();
}

void DestroyStaticPools(void*)
{
    MemoryPool::StaticDestroy();
}

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(InitializeStaticPools, DestroyStaticPools, 0);
} // namespace

dynamic_array<MemoryPool*>* MemoryPool::s_MemoryPools = nullptr;

MemoryPool::MemoryPool(const MemLabelId& label, bool, const char*, int blockSize, int bubbleSize, int alignment)
    : m_BlockSize(std::max(blockSize, kMinBlockSize)), m_BubbleSize(0), m_BlocksPerBubble(0), m_Bubbles(label),
      m_HeadOfFreeList(nullptr), m_MayGrow(true), m_Alignment(alignment), m_AllocLabel(label)
{
    if (m_BlockSize > kMaxBubbleSize)
    {
        ErrorStringMsg("MemoryPool: block size %d is larger than the largest bubble (%d bytes); the pool stays empty",
                       m_BlockSize, static_cast<int>(kMaxBubbleSize));
        m_MayGrow = false;
        return;
    }
    int64_t rounded = RoundUpToBubbleGranularity(std::max(bubbleSize, 0));
    if (rounded < m_BlockSize)
    {
        ErrorStringMsg("MemoryPool: bubble size %d is smaller than the block size %d; using one block per bubble",
                       bubbleSize, m_BlockSize);
        rounded = RoundUpToBubbleGranularity(m_BlockSize);
    }
    else if (rounded > kMaxBubbleSize)
    {
        ErrorStringMsg("MemoryPool: bubble size %d is too large; using %d", bubbleSize,
                       static_cast<int>(kMaxBubbleSize));
        rounded = kMaxBubbleSize;
    }
    m_BubbleSize = static_cast<int>(rounded);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

bool MemoryPool::AllocNewBubble()
{
    if (!m_MayGrow)
    {
        ErrorString("out of memory!");
        return false;
    }
    const size_t bitWords = LiveBitWords(m_BlocksPerBubble);
    char* bubble = static_cast<char*>(malloc_internal(static_cast<size_t>(m_BubbleSize) + bitWords * sizeof(uint64_t),
                                                      static_cast<size_t>(m_Alignment), m_AllocLabel,
                                                      kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return false;
    }
    std::fill_n(LiveBits(bubble), bitWords, uint64_t(0));
    m_Bubbles.insert(std::upper_bound(m_Bubbles.begin(), m_Bubbles.end(), bubble), bubble);

    // Blocks link in address order, the last one to what was free before.
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i)
        WriteLink(bubble + static_cast<size_t>(i) * m_BlockSize, bubble + static_cast<size_t>(i + 1) * m_BlockSize);
    WriteLink(bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockSize, m_HeadOfFreeList);
    m_HeadOfFreeList = bubble;
    return true;
}

char* MemoryPool::FindBubble(const void* block, int& index) const
{
    const char* address = static_cast<const char*>(block);
    char* const* next = std::upper_bound(m_Bubbles.begin(), m_Bubbles.end(), address);
    if (next == m_Bubbles.begin())
        return nullptr;
    char* bubble = *(next - 1);
    const size_t offset = static_cast<size_t>(address - bubble);
    if (offset >= static_cast<size_t>(m_BlocksPerBubble) * m_BlockSize || offset % m_BlockSize != 0)
        return nullptr;
    index = static_cast<int>(offset / m_BlockSize);
    return bubble;
}

void* MemoryPool::Allocate()
{
    if (m_HeadOfFreeList == nullptr && !AllocNewBubble())
        return nullptr;
    void* block = m_HeadOfFreeList;
    m_HeadOfFreeList = ReadLink(block);
    int index = 0;
    char* bubble = FindBubble(block, index);
    LiveBits(bubble)[index / 64] |= uint64_t(1) << (index % 64);
    return block;
}

void* MemoryPool::Allocate(int size)
{
    if (size > m_BlockSize)
    {
        ErrorStringMsg("requested larger amount than block size! requested: %d, blocksize: %d", size, m_BlockSize);
        return nullptr;
    }
    return Allocate();
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    int index = 0;
    char* bubble = FindBubble(block, index);
    if (bubble == nullptr)
    {
        ErrorStringMsg("MemoryPool: deallocating %p, which is not a block of this pool", block);
        return;
    }
    uint64_t& word = LiveBits(bubble)[index / 64];
    const uint64_t bit = uint64_t(1) << (index % 64);
    if ((word & bit) == 0)
    {
        ErrorStringMsg("MemoryPool: deallocating %p, which is already free", block);
        return;
    }
    word &= ~bit;
    WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (char* bubble : m_Bubbles)
        OXLEN_FREE(m_AllocLabel, bubble);
    m_Bubbles.clear();
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::StaticInitialize()
{
    if (s_MemoryPools != nullptr)
        return;
    const MemLabelId label = SetCurrentMemoryOwner(kMemPoolAlloc);
    s_MemoryPools = OXLEN_NEW(dynamic_array<MemoryPool*>, label)(label);
}

void MemoryPool::StaticDestroy()
{
    if (s_MemoryPools == nullptr)
        return;
    const MemLabelId label = s_MemoryPools->get_memory_label();
    OXLEN_DELETE(s_MemoryPools, label);
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (s_MemoryPools == nullptr)
    {
        ErrorString("MemoryPool::RegisterStaticMemoryPool: the static pool list does not exist before static "
                    "initialisation or after its clean-up");
        return;
    }
    s_MemoryPools->push_back(pool);
}
