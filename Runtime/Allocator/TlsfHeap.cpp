#include "Runtime/Allocator/TlsfHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr size_t kAlignSize = 8;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexShift = 8; // second-level bits plus alignment bits
constexpr int kFlIndexMax = 32;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kFlagBits = kFreeBit | kPrevFreeBit;

// A block's header. Only the size word stays in front of a used payload: the previous-block link
// overlays the last 8 bytes of the previous payload (written only while that block is free), and
// the free-list links live in the payload of a free block.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size; // payload bytes | kFreeBit | kPrevFreeBit
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kPayloadOffset = offsetof(BlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
constexpr size_t kPoolOverhead = 2 * kBlockHeaderOverhead; // first block's and sentinel's size words
constexpr size_t kMinimumGap = sizeof(BlockHeader);        // a free block that fits in front of an aligned payload

static_assert(kPayloadOffset == 16 && kBlockSizeMin == 24 && kMinimumGap == 32);
static_assert(kFlIndexCount == 25 && kSmallBlockSize == 256);

struct Control
{
    // Terminates every free list: an empty list points at it.
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

struct Mapping
{
    int fl;
    int sl;
};

int FindLastSet(size_t value)
{
    return 63 - __builtin_clzll(value);
}

int FindFirstSet(uint32_t value)
{
    return __builtin_ctz(value);
}

Control* ControlOf(tlsf_t tlsf)
{
    return static_cast<Control*>(tlsf);
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~kFlagBits;
}

void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & kFlagBits);
}

bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}

bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}

bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}

void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}

void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}

void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}

void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}

BlockHeader* BlockFromPtr(const void* ptr)
{
    return OffsetToBlock(ptr, -static_cast<ptrdiff_t>(kPayloadOffset));
}

void* BlockToPtr(BlockHeader* block)
{
    return reinterpret_cast<char*>(block) + kPayloadOffset;
}

// The first block of a pool: its size word is the pool's first word.
BlockHeader* FirstBlockOfPool(pool_t pool)
{
    return OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
}

BlockHeader* NextBlock(BlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockHeaderOverhead));
}

BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    next->prevPhysical = block;
    return next;
}

void MarkAsFree(BlockHeader* block)
{
    SetPrevFree(LinkNext(block));
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(NextBlock(block));
    SetUsed(block);
}

size_t AlignUp(size_t value, size_t align)
{
    return (value + align - 1) & ~(align - 1);
}

size_t AlignDown(size_t value, size_t align)
{
    return value - (value & (align - 1));
}

uintptr_t AlignPtr(uintptr_t address, size_t align)
{
    return (address + align - 1) & ~uintptr_t(align - 1);
}

// 0 for sizes no block can hold; otherwise rounded up to align and at least the minimum payload.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    return std::max(AlignUp(size, align), kBlockSizeMin);
}

Mapping MapInsert(size_t size)
{
    if (size < kSmallBlockSize)
        return {0, static_cast<int>(size / kAlignSize)};
    const int bit = FindLastSet(size);
    return {bit - (kFlIndexShift - 1), static_cast<int>(size >> (bit - kSlIndexCountLog2)) ^ kSlIndexCount};
}

// Rounds up to the next list boundary, so that every block of the list found is large enough.
Mapping MapSearch(size_t size)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (FindLastSet(size) - kSlIndexCountLog2)) - 1;
    return MapInsert(size);
}

void RemoveFreeBlock(Control* control, BlockHeader* block, Mapping mapping)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[mapping.fl][mapping.sl] != block)
        return;
    control->blocks[mapping.fl][mapping.sl] = next;
    if (next != &control->nullBlock)
        return;
    control->slBitmap[mapping.fl] &= ~(1u << mapping.sl);
    if (control->slBitmap[mapping.fl] == 0)
        control->flBitmap &= ~(1u << mapping.fl);
}

void InsertFreeBlock(Control* control, BlockHeader* block, Mapping mapping)
{
    BlockHeader* current = control->blocks[mapping.fl][mapping.sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[mapping.fl][mapping.sl] = block;
    control->flBitmap |= 1u << mapping.fl;
    control->slBitmap[mapping.fl] |= 1u << mapping.sl;
}

void BlockRemove(Control* control, BlockHeader* block)
{
    RemoveFreeBlock(control, block, MapInsert(BlockSize(block)));
}

void BlockInsert(Control* control, BlockHeader* block)
{
    InsertFreeBlock(control, block, MapInsert(BlockSize(block)));
}

BlockHeader* BlockLocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    Mapping mapping = MapSearch(size);
    // Sizes close to 4 GB round up past the last class, which no list serves.
    if (mapping.fl >= kFlIndexCount)
        return nullptr;
    uint32_t slMap = control->slBitmap[mapping.fl] & (~0u << mapping.sl);
    if (slMap == 0)
    {
        const uint32_t flMap = control->flBitmap & (~0u << (mapping.fl + 1));
        if (flMap == 0)
            return nullptr;
        mapping.fl = FindFirstSet(flMap);
        slMap = control->slBitmap[mapping.fl];
    }
    mapping.sl = FindFirstSet(slMap);
    BlockHeader* block = control->blocks[mapping.fl][mapping.sl];
    RemoveFreeBlock(control, block, mapping);
    return block;
}

bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Shortens the block to size and makes the rest a free block right behind it; the remainder
// records whether the shortened block is free.
BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize | (IsFree(block) ? kPrevFreeBit : 0);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(Control* control, BlockHeader* block)
{
    if (!IsPrevFree(block))
        return block;
    BlockHeader* prev = block->prevPhysical;
    BlockRemove(control, prev);
    return BlockAbsorb(prev, block);
}

BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    if (!IsFree(next))
        return block;
    BlockRemove(control, next);
    return BlockAbsorb(block, next);
}

// Gives the tail of a free block beyond size back to the free lists.
void BlockTrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return;
    BlockHeader* remaining = BlockSplit(block, size);
    LinkNext(block);
    BlockInsert(control, remaining);
}

// Gives the tail of a used block beyond size back, merged with a free successor.
void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return;
    BlockHeader* remaining = BlockSplit(block, size);
    BlockInsert(control, BlockMergeNext(control, remaining));
}

// Gives the first `size` bytes of a free block back as a free block of their own; returns the rest.
BlockHeader* BlockTrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return block;
    BlockHeader* remaining = BlockSplit(block, size - kBlockHeaderOverhead);
    LinkNext(block);
    BlockInsert(control, block);
    return remaining;
}

void* BlockPrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    BlockTrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPtr(block);
}

bool IsAligned(const void* ptr, size_t align)
{
    return align <= kAlignSize || (reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0;
}

void* ReallocAlign(Control* control, void* ptr, size_t align, size_t size, bool mayMove)
{
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(control, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_memalign(control, align, size);
    if (size >= kBlockSizeMax)
        return nullptr;

    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = NextBlock(block);
    const size_t current = BlockSize(block);
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (IsAligned(ptr, align))
    {
        if (adjust <= current)
        {
            BlockTrimUsed(control, block, adjust);
            return ptr;
        }
        if (IsFree(next) && adjust <= current + BlockSize(next) + kBlockHeaderOverhead)
        {
            BlockMergeNext(control, block);
            MarkAsUsed(block);
            BlockTrimUsed(control, block, adjust);
            return ptr;
        }
    }
    if (!mayMove)
        return nullptr;
    void* moved = tlsf_memalign(control, align, size);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, std::min(current, size));
    tlsf_free(control, ptr);
    return moved;
}

void PrintBlock(void* ptr, size_t size, bool used, void*)
{
    printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned>(size),
           static_cast<void*>(BlockFromPtr(ptr)));
}
} // namespace

tlsf_t tlsf_create(void* mem)
{
    if (reinterpret_cast<uintptr_t>(mem) % kAlignSize != 0)
    {
        printf("tlsf_create: Memory must be aligned to %u bytes.\n", static_cast<unsigned>(kAlignSize));
        return nullptr;
    }
    Control* control = new (mem) Control;
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        control->slBitmap[fl] = 0;
        for (int sl = 0; sl < kSlIndexCount; ++sl)
            control->blocks[fl][sl] = &control->nullBlock;
    }
    return control;
}

void tlsf_destroy(tlsf_t) {}

size_t tlsf_size()
{
    return sizeof(Control);
}

size_t tlsf_align_size()
{
    return kAlignSize;
}

pool_t tlsf_add_pool(tlsf_t tlsf, void* mem, size_t bytes)
{
    if (reinterpret_cast<uintptr_t>(mem) % kAlignSize != 0)
    {
        printf("tlsf_add_pool: Memory must be aligned by %u bytes.\n", static_cast<unsigned>(kAlignSize));
        return nullptr;
    }
    const size_t poolBytes = bytes < kPoolOverhead ? 0 : AlignDown(bytes - kPoolOverhead, kAlignSize);
    // A block of exactly 4 GB would map past the last first-level class.
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
    {
        printf("tlsf_add_pool: Memory size must be between 0x%x and 0x%x00 bytes.\n",
               static_cast<unsigned>(kPoolOverhead + kBlockSizeMin), static_cast<unsigned>(kBlockSizeMax >> 8));
        return nullptr;
    }

    // The first block's previous-block link lies before the pool and is never read: its size
    // word says the previous block is used.
    BlockHeader* block = FirstBlockOfPool(mem);
    block->size = poolBytes | kFreeBit;
    BlockInsert(ControlOf(tlsf), block);

    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = kPrevFreeBit;
    return mem;
}

bool tlsf_pool_can_be_removed(tlsf_t, pool_t pool)
{
    BlockHeader* block = FirstBlockOfPool(pool);
    return IsFree(block) && IsLast(NextBlock(block));
}

void tlsf_remove_pool(tlsf_t tlsf, pool_t pool)
{
    BlockRemove(ControlOf(tlsf), FirstBlockOfPool(pool));
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = ControlOf(tlsf);
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    // With a larger alignment, search for room to split off a free block in front of the payload.
    const bool needsGap = adjust != 0 && align > kAlignSize;
    const size_t searchSize = needsGap ? AdjustRequestSize(adjust + align + kMinimumGap, align) : adjust;
    BlockHeader* block = BlockLocateFree(control, searchSize);
    if (block != nullptr && needsGap)
    {
        const uintptr_t payload = reinterpret_cast<uintptr_t>(BlockToPtr(block));
        uintptr_t aligned = AlignPtr(payload, align);
        size_t gap = aligned - payload;
        if (gap != 0 && gap < kMinimumGap)
        {
            const size_t offset = std::max(kMinimumGap - gap, align);
            aligned = AlignPtr(aligned + offset, align);
            gap = aligned - payload;
        }
        if (gap != 0)
            block = BlockTrimFreeLeading(control, block, gap);
    }
    return BlockPrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = ControlOf(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    MarkAsFree(block);
    block = BlockMergePrev(control, block);
    block = BlockMergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    return ReallocAlign(ControlOf(tlsf), ptr, align, size, true);
}

void* tlsf_realloc_align_inplace(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    return ReallocAlign(ControlOf(tlsf), ptr, align, size, false);
}

size_t tlsf_block_size(void* ptr)
{
    return ptr != nullptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    for (BlockHeader* block = FirstBlockOfPool(pool); !IsLast(block); block = NextBlock(block))
        walker(BlockToPtr(block), BlockSize(block), !IsFree(block), user);
}

int tlsf_check_pool(pool_t pool)
{
    int mismatches = 0;
    bool prevFree = false;
    BlockHeader* block = FirstBlockOfPool(pool);
    for (;; block = NextBlock(block))
    {
        if (IsPrevFree(block) != prevFree)
            ++mismatches;
        if (IsLast(block))
            break;
        prevFree = IsFree(block);
    }
    return -mismatches;
}
