#include "Runtime/Core/Containers/HashSet.h"

#include <sys/mman.h>

namespace core::hash_set_detail
{
const empty_node kEmptyNode = {kEmptyHash, {}};

void advise_large_array(void* nodes, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // Only whole large pages inside the block; the advice is a hint, so a refusal changes nothing.
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(nodes) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(nodes) + bytes) & ~(kLargePage - 1);
    if (nodes != nullptr && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)nodes;
    (void)bytes;
#endif
}

// The mask unit of the node sizes that are not a power of two.
static_assert(mask_unit<12>() == 4);
static_assert(mask_unit<24>() == 8 && mask_unit<48>() == 8 && mask_unit<56>() == 8);
static_assert(mask_unit<16>() == 16 && mask_unit<64>() == 64);

// Nodes: the hash word, then the element at its own alignment.
static_assert(sizeof(node<int>) == 8 && sizeof(node<pair<const int, int>>) == 12);
static_assert(sizeof(node<void*>) == 16 && offsetof(node<void*>, storage) == 8);

// Table fields: nodes, mask, size, free, label; empty function objects take no room.
static_assert(sizeof(hash_set<int>) == 32);
} // namespace core::hash_set_detail
