#pragma once
// One live allocation root: the owner (an engine object or a named area) that memory is
// charged to. Records live in the memory profiler's root table and are reused with a new salt
// once their last reference is released, so a stale reference never matches the new owner.
#include <atomic>
#include <cstdint>

struct AllocationRootReference
{
    std::atomic<int32_t> m_ReferenceCount{0};
    std::atomic<uint64_t> m_AccumulatedSize{0};
    const char* m_AreaName = "";
    char* m_ObjectName = nullptr; // owned copy, or null for none
    uint32_t m_Salt = 0;
    uint32_t m_Index = 0;
    uint32_t m_NextFree = 0xFFFFFFFFu; // valid while on the free list

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one returns the record to the profiler's free list.
    void Release();
    const char* GetObjectName() const { return m_ObjectName != nullptr ? m_ObjectName : ""; }
};
