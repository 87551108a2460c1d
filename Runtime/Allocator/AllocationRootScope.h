#pragma once
// Makes the allocation root a label names current on the calling thread for a block: allocations
// under labels without a root of their own are charged to it meanwhile. A label without a root
// makes no root current.
#include "Runtime/Allocator/MemoryMacros.h"

class AllocationRootScope
{
public:
    explicit AllocationRootScope(const MemLabelId& label) : m_Pushed(push_allocation_root(label, true)) {}
    ~AllocationRootScope()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    AllocationRootScope(const AllocationRootScope&) = delete;
    AllocationRootScope& operator=(const AllocationRootScope&) = delete;

private:
    bool m_Pushed;
};
