#pragma once
// A forward-only block allocator for the profiler registry's records. Records are carved from
// fixed-size blocks and never freed one by one: they live until Purge() (or destruction)
// returns every block at once, so their addresses never change. Not thread-safe: callers
// serialise with their own mutex.
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/StringRef.h"

class Mutex;

namespace profiling
{
class RecordAllocator
{
public:
    RecordAllocator(size_t blockSize, const MemLabelId& label);
    ~RecordAllocator();
    RecordAllocator(const RecordAllocator&) = delete;
    RecordAllocator& operator=(const RecordAllocator&) = delete;

    // Memory for one record; a request larger than a block gets a block of its own.
    void* Allocate(size_t size, size_t alignment);
    // Whether the pointer lies in memory handed out by this allocator.
    bool Contains(const void* pointer) const;
    void Purge();

private:
    struct Block
    {
        Block* next;
        size_t size; // bytes including this header
    };

    Block* AddBlock(size_t size);

    Block* m_Blocks = nullptr; // most recent first
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
    size_t m_BlockSize;
    MemLabelId m_Label;
};

// A record of `size` bytes followed by a NUL-terminated copy of `name` (returned in `nameCopy`),
// allocated while holding `mutex`.
void* AllocateRecordWithName(Mutex& mutex, RecordAllocator& allocator, size_t size, size_t alignment,
                             core::string_ref name, const char*& nameCopy);
} // namespace profiling
