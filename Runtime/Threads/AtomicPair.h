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

// A consistent snapshot of both halves: a compare-exchange of zero with zero.
inline Word Load(Word* pair)
{
    return __sync_val_compare_and_swap(pair, Word(0), Word(0));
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
