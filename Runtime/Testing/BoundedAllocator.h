#pragma once
// An allocator for tests and fuzz targets that refuses every block above a limit and serves the
// rest from the C heap: code given it takes its allocation-failure paths for big requests (a body
// a peer announces as huge) without the test reserving that memory. Thread-safe.
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <set>

#include "Runtime/Allocator/BaseAllocator.h"

class BoundedAllocator final : public BaseAllocator
{
public:
    BoundedAllocator(const char* name, size_t limit) : BaseAllocator(name), m_Limit(limit) {}

    void* Allocate(size_t size, int alignment) override
    {
        if (size > m_Limit)
            return nullptr;
        const size_t align = alignment < 1 ? 1 : static_cast<size_t>(alignment);
        void* block = aligned_alloc(align, (size + align - 1) / align * align);
        if (block == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.insert(block);
        return block;
    }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void* block) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Blocks.erase(block);
        }
        free(block);
    }
    bool Contains(const void* block) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Blocks.count(const_cast<void*>(block)) != 0;
    }
    size_t GetPtrSize(const void* block) const override { return malloc_usable_size(const_cast<void*>(block)); }
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    void* GetProfilerHeader(const void*) const override { return nullptr; }

private:
    const size_t m_Limit;
    mutable std::mutex m_Mutex;
    std::set<void*> m_Blocks;
};
