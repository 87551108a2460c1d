#pragma once
// A memory manager with its allocator set, so that regular labels count their allocations.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

class LabelCountingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::StaticInitialize();
        ASSERT_TRUE(GetMemoryManagerPtr()->IsReady());
    }

    static size_t Count(const MemLabelId& label) { return GetMemoryManagerPtr()->GetAllocCount(label); }
};
