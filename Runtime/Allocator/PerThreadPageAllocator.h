#pragma once
// One thread's cursor into its current page of an AtomicPageAllocator. Records are bumped from the
// page; a record that does not fit starts a new page and the rest of the old one is abandoned.
// Pages go back only when the owner clears the AtomicPageAllocator.
#include <cstddef>
#include <cstdint>

class AtomicPageAllocator;

class PerThreadPageAllocator
{
public:
    static constexpr uint32_t kPageSize = 32768;

    PerThreadPageAllocator() = default;
    explicit PerThreadPageAllocator(AtomicPageAllocator& pages) { Initialize(pages); }

    // Binds to the pages and takes a first page at once.
    void Initialize(AtomicPageAllocator& pages);
    void AcquireNewPage(uint32_t size);

    // size is the caller's record size, already rounded to the alignment it needs (8 or 16).
    [[nodiscard]] void* Allocate(uint32_t size)
    {
        if (uint64_t(m_Used) + size > m_PageSize)
            AcquireNewPage(size > kPageSize ? size : kPageSize);
        void* record = m_Page + m_Used;
        m_Used += size;
        return record;
    }

private:
    char* m_Page = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_PageSize = 0;
    AtomicPageAllocator* m_Pages = nullptr;
};
