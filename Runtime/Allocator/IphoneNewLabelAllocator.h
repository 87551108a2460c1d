#pragma once
// "IOS new_delete": a BaseAllocator straight over the system heap, the fallback of every label.
// It keeps no statistics and no per-block header.
#include "Runtime/Allocator/BaseAllocator.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete") {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    void* GetProfilerHeader(const void*) const override { return nullptr; }
};
