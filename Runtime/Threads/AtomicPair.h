#pragma once
// A node pointer and a 64-bit change counter exchanged together by one 128-bit
// compare-exchange (cmpxchg16b: the folder is compiled with -mcx16). The counter changes on
// every successful exchange, so a node taken out and put back in between does not fool it.
#include <cstdint>

class AtomicNode;

namespace atomicpair
{
using Word = unsigned __int128;

inline Word Make(AtomicNode* node, uint64_t counter)
{
    return (static_cast<Word>(counter) << 64) | reinterpret_cast<uintptr_t>(node);
}

inline AtomicNode* Node(Word pair)
{
    return reinterpret_cast<AtomicNode*>(static_cast<uintptr_t>(pair));
}

inline uint64_t Counter(Word pair)
{
    return static_cast<uint64_t>(pair >> 64);
}

// Both halves, each read atomically but not together: the value only seeds a compare-exchange,
// which fails on a torn read and hands back the consistent value. Cheaper than a locked read.
inline Word Load(Word* pair)
{
    const uint64_t* halves = reinterpret_cast<const uint64_t*>(pair);
    const uint64_t node = __atomic_load_n(&halves[0], __ATOMIC_ACQUIRE);
    const uint64_t counter = __atomic_load_n(&halves[1], __ATOMIC_ACQUIRE);
    return (static_cast<Word>(counter) << 64) | node;
}

// On failure `expected` receives the current value.
inline bool CompareExchange(Word* pair, Word& expected, Word desired)
{
    const Word previous = __sync_val_compare_and_swap(pair, expected, desired);
    if (previous == expected)
        return true;
    expected = previous;
    return false;
}
} // namespace atomicpair
