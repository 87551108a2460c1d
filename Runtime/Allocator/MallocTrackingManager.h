#pragma once
// "ALLOC_MALLOC_OVERRIDE": a statistics-only allocator that serves nothing. It reports the bytes
// the platform's malloc override handed out beyond the engine's own low-level use, and holds the
// process-wide counters of both.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class MallocTrackingManager : public BaseAllocator
{
public:
    // Bytes currently held through LowLevelAllocator and the virtual allocator's block-map tables.
    static std::atomic<int64_t> s_MallocLLAllocBytes;
    // Bytes handed out by the platform's malloc override; this platform has none, so it stays 0.
    static std::atomic<int64_t> s_MallocOverrideBytes;

    MallocTrackingManager() : BaseAllocator("ALLOC_MALLOC_OVERRIDE") {}

    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
    size_t GetRequestedPtrSize(const void*) const override { return 0; }
    void* GetProfilerHeader(const void*) const override { return nullptr; }

    size_t GetAllocatedMemorySize() const override { return GetOverrideBytes(); }
    size_t GetReservedMemorySize() const override { return GetOverrideBytes(); }
    size_t GetPeakAllocatedMemorySize() const override { return GetOverrideBytes(); }
    size_t GetBookKeepingMemorySize() const override { return 0; }
    size_t GetNumberOfAllocations() const override { return 0; }

private:
    static size_t GetOverrideBytes();
};
