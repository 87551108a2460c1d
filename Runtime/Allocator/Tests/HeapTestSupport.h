#pragma once
// Fixtures shared by the bucket allocator and dynamic heap tests: a low-level virtual allocator
// over the memory manager's that counts what it keeps and can be told to refuse, and a recorder
// of WalkAllocations reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/VirtualAllocator.h"

inline MemoryManager::VirtualAllocator& EngineVirtualAllocator()
{
    return MemoryManager::InitializeMemoryLazily()->GetVirtualAllocator();
}

class TestVirtualAllocator final : public LowLevelVirtualAllocator
{
public:
    TestVirtualAllocator() : LowLevelVirtualAllocator(EngineVirtualAllocator().GetPageSize()) {}

    void* ReserveMemoryBlock(size_t size, BlockInfo info) override
    {
        if (refuseReservations)
            return nullptr;
        void* start = m_Real.ReserveMemoryBlock(size, info);
        if (start != nullptr)
        {
            reservedBytes += RoundUpToPage(size);
            ++reservationCount;
        }
        return start;
    }
    void ReleaseMemoryBlock(void* start, size_t size) override
    {
        reservedBytes -= RoundUpToPage(size);
        --reservationCount;
        m_Real.ReleaseMemoryBlock(start, size);
    }
    size_t CommitMemory(void* start, size_t size) override
    {
        if (refuseCommits)
            return 0;
        const size_t committed = m_Real.CommitMemory(start, size);
        committedBytes += committed;
        return committed;
    }
    size_t DecommitMemory(void* start, size_t size) override
    {
        const size_t decommitted = m_Real.DecommitMemory(start, size);
        committedBytes -= decommitted;
        return decommitted;
    }
    void* GetMemoryBlockFromPointer(const void* pointer) const override
    {
        return m_Real.GetMemoryBlockFromPointer(pointer);
    }
    BlockInfo GetBlockInfoFromPointer(const void* pointer) const override
    {
        return m_Real.GetBlockInfoFromPointer(pointer);
    }

    std::atomic<bool> refuseReservations{false};
    std::atomic<bool> refuseCommits{false};
    std::atomic<int64_t> reservedBytes{0};
    std::atomic<int64_t> committedBytes{0};
    std::atomic<int64_t> reservationCount{0};

private:
    MemoryManager::VirtualAllocator& m_Real = EngineVirtualAllocator();
};

// What one WalkAllocations call reported. The callbacks are plain functions, so one walk at a time.
struct WalkRecord
{
    struct Region
    {
        std::string name;
        void* start;
        uint64_t size;
    };
    struct Allocation
    {
        void* block;
        size_t requestedSize;
        BaseAllocator::AllocationReportingData data;
        int regionDepth; // regions open when it was reported
    };

    std::vector<Region> regions;
    std::vector<Allocation> allocations;
    int openRegions = 0;
    int maxDepth = 0;

    static WalkRecord Of(const BaseAllocator& allocator)
    {
        WalkRecord record;
        s_Current = &record;
        allocator.WalkAllocations(OnAllocation, OnRegionBegin, OnRegionEnd);
        s_Current = nullptr;
        return record;
    }

private:
    static void OnAllocation(void* block, size_t requestedSize, void* const*, size_t,
                             const BaseAllocator::AllocationReportingData& data)
    {
        s_Current->allocations.push_back({block, requestedSize, data, s_Current->openRegions});
    }
    static void OnRegionBegin(const BaseAllocator::MemoryRegionReportingData& region)
    {
        s_Current->regions.push_back({region.name, region.start, region.size});
        s_Current->maxDepth = std::max(s_Current->maxDepth, ++s_Current->openRegions);
    }
    static void OnRegionEnd() { --s_Current->openRegions; }

    static inline WalkRecord* s_Current = nullptr;
};

// The console lines an allocator's statistics print, joined.
inline std::string JoinTexts(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    return joined;
}
