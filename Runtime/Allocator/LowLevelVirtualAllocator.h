#pragma once
// Virtual address space reserved and committed page-wise. Every 256 KB region of a
// reservation carries a BlockInfo word naming its owner, so any pointer can be traced back to
// the allocator that reserved it.
#include <cstddef>
#include <cstdint>

class LowLevelVirtualAllocator
{
public:
    // Bits 0-10 owning allocator identifier, 11-21 sub-owner (the heap inside a dual-thread
    // allocator), 22-23 flags, 24-31 index of the region within its reservation (saturates at 255).
    using BlockInfo = uint32_t;

    static constexpr size_t kRegionShift = 18; // 256 KB regions
    static constexpr size_t kRegionSize = size_t(1) << kRegionShift;
    static constexpr BlockInfo kOwnerMask = 0x7FF;
    static constexpr BlockInfo kSubOwnerMask = 0x7FF << 11;
    static constexpr BlockInfo kLargeAllocationFlag = 0x400000;
    static constexpr BlockInfo kFlagsMask = 0xC00000;
    static constexpr BlockInfo kPayloadMask = 0xFFFFFF;
    static constexpr uint32_t kIndexShift = 24;
    static constexpr uint32_t kMaxRegionIndex = 255;

    static uint16_t GetOwner(BlockInfo info) { return static_cast<uint16_t>(info & kOwnerMask); }
    static uint16_t GetSubOwner(BlockInfo info) { return static_cast<uint16_t>((info >> 11) & kOwnerMask); }
    static uint32_t GetRegionIndex(BlockInfo info) { return info >> kIndexShift; }

    explicit LowLevelVirtualAllocator(size_t pageSize) : m_PageSize(pageSize) {}

    [[nodiscard]] virtual void* ReserveMemoryBlock(size_t size, BlockInfo info) = 0;
    virtual void ReleaseMemoryBlock(void* start, size_t size) = 0;
    virtual size_t CommitMemory(void* start, size_t size) = 0;
    virtual size_t DecommitMemory(void* start, size_t size) = 0;
    virtual void* GetMemoryBlockFromPointer(const void* pointer) const = 0;
    virtual BlockInfo GetBlockInfoFromPointer(const void* pointer) const = 0;

    size_t GetPageSize() const { return m_PageSize; }
    size_t RoundUpToPage(size_t size) const { return (size + m_PageSize - 1) & ~(m_PageSize - 1); }

protected:
    // Not deleted through this interface.
    ~LowLevelVirtualAllocator() = default;

    size_t m_PageSize;
};
