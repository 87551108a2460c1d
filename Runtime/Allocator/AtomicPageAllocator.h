#pragma once
// Hands out whole pages to any number of threads with one atomic counter and frees them all at
// once, for per-frame data written by jobs. Holds at most 8192 pages; one more stops the process.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class AtomicPageAllocator
{
public:
    static constexpr int32_t kMaxPages = 0x2000;
    // What the messages report as the limit: 8192 pages of 32 KB.
    static constexpr long long kMaxAllowedMemory = 0x10000000;

    // The name is not copied: it must outlive the allocator.
    AtomicPageAllocator(const char* name, const MemLabelId& label);
    ~AtomicPageAllocator();
    AtomicPageAllocator(const AtomicPageAllocator&) = delete;
    AtomicPageAllocator& operator=(const AtomicPageAllocator&) = delete;

    // Safe from any number of threads at once, but never concurrently with Clear.
    [[nodiscard]] void* AllocatePage(size_t size);
    // Frees every page handed out.
    void Clear();

    int32_t GetPageCount() const { return m_PageCount.load(std::memory_order_relaxed); }

private:
    MemLabelId m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<int32_t> m_PageCount{0};
};
