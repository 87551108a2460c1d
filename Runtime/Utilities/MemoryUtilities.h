#pragma once
// Small memory services beside the allocators: a hexadecimal dump to the log, a 32-bit pattern
// fill and the memory manager's heap totals.
#include <cstddef>
#include <cstdint>

// Logs `size` bytes (rounded down to whole groups) as hexadecimal lines of at most 128 bytes
// (rounded up to whole groups), one plain log message per line. Each group of groupSize bytes reads
// as a little-endian number; a column of printable characters follows.
void print_memory(const void* data, size_t size, size_t bytesPerLine, size_t groupSize);

// Fills `size` bytes with the 4 bytes of `pattern` in memory order; a shorter tail gets the pattern's
// leading bytes.
void memset32(void* destination, uint32_t pattern, uint64_t size);

// The memory manager's total allocated and reserved bytes; the manager is created when it does not
// exist yet.
size_t GetUsedHeapSize();
size_t GetReservedHeapSize();
