#pragma once
// A stack allocator that never refuses: what the stack cannot hold is allocated under an overflow
// label and remembered, so that frees and ownership tests still find it.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/DynamicArray.h"

template <AllocatorMode Mode>
class TrackOverflowStackAllocator;

template <>
class TrackOverflowStackAllocator<kAllocatorModeNormal> : public StackAllocator<kAllocatorModeNormal>
{
public:
    TrackOverflowStackAllocator(void* buffer, size_t size, const char* name, const MemLabelId& overflowLabel);
    // Overflow blocks still recorded are freed.
    ~TrackOverflowStackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // The stack first, then the recorded overflow blocks (Deallocate goes through here too).
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    // Overflow blocks carry no stack header: their sizes come from the overflow label's allocator.
    size_t GetPtrSize(const void* p) const override;
    size_t GetRequestedPtrSize(const void* p) const override { return GetPtrSize(p); }

    size_t GetOverflowAllocationCount() const { return m_OverflowAllocations.size(); }

private:
    // Index of a recorded overflow block, or -1.
    ptrdiff_t FindOverflowAllocation(const void* p) const;

    MemLabelId m_OverflowLabel;
    dynamic_array<void*> m_OverflowAllocations;
};
