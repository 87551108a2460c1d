#include "Runtime/Jobs/ThreadJobIndex.h"

#include <cstddef>

#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace ThreadJobIndex
{
namespace
{
constexpr int kPoolSize = 128;
constexpr uint32_t kFlagBits = 0x70000000;

ThreadSpecificValue<uint32_t> s_ActiveJobIndex;
AtomicNode s_Pool[kPoolSize];
AtomicStack s_FreeIndices;

// The pool is chained at load time, before any job can run.
struct PoolChain
{
    PoolChain()
    {
        for (int i = kPoolSize - 1; i >= 0; --i)
            s_FreeIndices.Push(&s_Pool[i]);
    }
} s_PoolChain;
} // namespace

void AllocActiveJobIndex(uint32_t bits)
{
    AtomicNode* node = s_FreeIndices.Pop();
    const uint32_t position = static_cast<uint32_t>(node - s_Pool);
    s_ActiveJobIndex = (position & ~kFlagBits) | bits | kActiveBit;
}

void FreeActiveJobIndex()
{
    const uint32_t position = s_ActiveJobIndex & ~kFlagBits;
    s_FreeIndices.Push(&s_Pool[position]);
    s_ActiveJobIndex = 0u;
}

uint32_t GetActiveJobIndex()
{
    return s_ActiveJobIndex;
}

void SetActiveJobIndex(uint32_t word)
{
    s_ActiveJobIndex = word;
}
} // namespace ThreadJobIndex
