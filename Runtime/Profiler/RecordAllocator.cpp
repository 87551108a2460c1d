#include "Runtime/Profiler/RecordAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

namespace profiling
{
namespace
{
char* AlignUp(char* pointer, size_t alignment)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    return reinterpret_cast<char*>((value + alignment - 1) & ~uintptr_t(alignment - 1));
}
} // namespace

RecordAllocator::RecordAllocator(size_t blockSize, const MemLabelId& label) : m_BlockSize(blockSize), m_Label(label) {}

RecordAllocator::~RecordAllocator()
{
    Purge();
}

void* RecordAllocator::Allocate(size_t size, size_t alignment)
{
    char* start = m_Cursor != nullptr ? AlignUp(m_Cursor, alignment) : nullptr;
    if (start == nullptr || start + size > m_End)
    {
        const size_t needed = sizeof(Block) + alignment + size;
        if (needed > m_BlockSize)
        {
            // An oversized record gets its own block; the current block stays in use.
            Block* block = AddBlock(needed);
            return AlignUp(reinterpret_cast<char*>(block + 1), alignment);
        }
        Block* block = AddBlock(m_BlockSize);
        m_Cursor = reinterpret_cast<char*>(block + 1);
        m_End = reinterpret_cast<char*>(block) + m_BlockSize;
        start = AlignUp(m_Cursor, alignment);
    }
    m_Cursor = start + size;
    return start;
}

bool RecordAllocator::Contains(const void* pointer) const
{
    const char* bytes = static_cast<const char*>(pointer);
    for (const Block* block = m_Blocks; block != nullptr; block = block->next)
    {
        const char* begin = reinterpret_cast<const char*>(block);
        if (bytes >= begin && bytes < begin + block->size)
            return true;
    }
    return false;
}

void RecordAllocator::Purge()
{
    while (m_Blocks != nullptr)
    {
        Block* next = m_Blocks->next;
        OXLEN_FREE(m_Label, m_Blocks);
        m_Blocks = next;
    }
    m_Cursor = nullptr;
    m_End = nullptr;
}

RecordAllocator::Block* RecordAllocator::AddBlock(size_t size)
{
    Block* block = static_cast<Block*>(OXLEN_MALLOC(m_Label, size));
    block->next = m_Blocks;
    block->size = size;
    m_Blocks = block;
    return block;
}

void* AllocateRecordWithName(Mutex& mutex, RecordAllocator& allocator, size_t size, size_t alignment,
                             core::string_ref name, const char*& nameCopy)
{
    void* block;
    {
        Mutex::AutoLock lock(mutex);
        block = allocator.Allocate(size + name.size() + 1, alignment);
    }
    char* copy = static_cast<char*>(block) + size;
    memcpy(copy, name.data(), name.size());
    copy[name.size()] = '\0';
    nameCopy = copy;
    return block;
}
} // namespace profiling
