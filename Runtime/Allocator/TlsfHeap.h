#pragma once
// Two-level segregated fit heap: allocation and release in a bounded number of steps over one or
// more caller-supplied pools that share one control structure, with immediate merging of
// neighbouring free blocks.
//
// Sizes map to 25 first-level classes (powers of two; everything below 256 bytes is class 0) of
// 32 second-level free lists each; two bitmaps find a non-empty list with one bit search each.
// Every block keeps an 8-byte size word in front of its payload; payloads and sizes are
// multiples of 8.
//
// The heap takes no lock and owns no memory: the caller serialises every call on one control
// structure and supplies the control structure's memory (tlsf_size() bytes, 8-aligned) and every
// pool. Only tlsf_create and tlsf_add_pool report anything (on standard output); every other
// failure is a null result.
#include <cstddef>

using tlsf_t = void*;
using pool_t = void*;
// Called for each block of a pool in address order; `used` is false for free blocks.
using tlsf_walker = void (*)(void* ptr, size_t size, bool used, void* user);

// Initialises a control structure in mem; null when mem is not 8-aligned.
tlsf_t tlsf_create(void* mem);
// Does nothing: the caller owns the memory.
void tlsf_destroy(tlsf_t tlsf);
// Byte size of the control structure.
size_t tlsf_size();
// 8: the alignment of every pool, payload and block size.
size_t tlsf_align_size();

// Makes [mem, mem + bytes) one free block and returns mem. 16 bytes of the pool are overhead;
// null when mem is not 8-aligned or the rest is below 24 bytes or not below 4 GB.
pool_t tlsf_add_pool(tlsf_t tlsf, void* mem, size_t bytes);
// True when the pool is one free block again.
bool tlsf_pool_can_be_removed(tlsf_t tlsf, pool_t pool);
// Takes an empty pool's free block out of the free lists (check tlsf_pool_can_be_removed first).
void tlsf_remove_pool(tlsf_t tlsf, pool_t pool);

// A payload of at least size bytes at a multiple of align (a power of two), or null. Sizes of 0
// and of 4 GB and more are refused.
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size);
// Releases a payload; null is ignored.
void tlsf_free(tlsf_t tlsf, void* ptr);
// Resizes in place when the block (and a free successor) allows it, otherwise moves the payload.
// Null ptr allocates; size 0 frees and gives null; on failure null and ptr stays valid.
void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t size);
// As tlsf_realloc_align, but gives null instead of moving.
void* tlsf_realloc_align_inplace(tlsf_t tlsf, void* ptr, size_t align, size_t size);
// Payload size of a block; 0 for null.
size_t tlsf_block_size(void* ptr);

// Calls walker for every block of the pool; a null walker prints each block.
void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user);
// 0 when every block's previous-free flag matches its predecessor, otherwise minus the number of
// blocks that disagree.
int tlsf_check_pool(pool_t pool);
