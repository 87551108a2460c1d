#pragma once
// The per-thread temporary allocator as the memory manager sees it: besides the allocator
// interface, each engine thread gets its own stack when it starts and loses it when it ends.
#include <cstddef>

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocatorBase;

class TLSAllocatorBase : public BaseAllocator
{
public:
    explicit TLSAllocatorBase(const char* name) : BaseAllocator(name) {}

    // Gives the calling thread a stack of `size` bytes named `name`.
    virtual void ThreadInitialize(size_t size, const char* name) = 0;
    // Replaces the calling thread's stack by one of `size` bytes, or records the size until the
    // stack is empty.
    virtual void SetBlockSizeForCurrentThread(size_t size) = 0;
    // The calling thread's stack, or null.
    virtual StackAllocatorBase* GetCurrentAllocator() const = 0;
};
