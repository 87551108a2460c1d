#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Memory.h"

using namespace OxlenClassic;

namespace
{
bool IsAligned(const void* block, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

TEST(Memory, AllocateOfZeroBytesGivesDistinctBlocks)
{
    void* first = Platkit_Memory_Allocate(0);
    void* second = Platkit_Memory_Allocate(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Platkit_Memory_Free(first);
    Platkit_Memory_Free(second);
}

TEST(Memory, ReallocateKeepsContentAndSizeZeroGivesBlock)
{
    auto* block = static_cast<unsigned char*>(Platkit_Memory_Allocate(16));
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<unsigned char>(i);
    block = static_cast<unsigned char*>(Platkit_Memory_Reallocate(block, 100000));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(block[i], i);

    void* empty = Platkit_Memory_Reallocate(block, 0);
    EXPECT_NE(empty, nullptr);
    Platkit_Memory_Free(empty);
}

struct AlignedCase
{
    size_t size;
    size_t alignment;
    size_t expectedAlignment;
};

class MemoryAlignedAllocate : public testing::TestWithParam<AlignedCase>
{
};

TEST_P(MemoryAlignedAllocate, BlockIsAlignedAndUsable)
{
    const AlignedCase& param = GetParam();
    void* first = Platkit_Memory_AlignedAllocate(param.size, param.alignment);
    void* second = Platkit_Memory_AlignedAllocate(param.size, param.alignment);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsAligned(first, param.expectedAlignment));
    EXPECT_TRUE(IsAligned(second, param.expectedAlignment));
    memset(first, 0xAB, param.size == 0 ? 1 : param.size);
    Platkit_Memory_AlignedFree(first);
    Platkit_Memory_AlignedFree(second);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryAlignedAllocate,
                         testing::Values(AlignedCase{100, 8, 16}, AlignedCase{0, 64, 64}, AlignedCase{1, 16, 16},
                                         AlignedCase{3000, 4096, 4096}, AlignedCase{10, 65536, 65536}));

// Random grow and shrink steps against a reference copy: content and alignment must survive.
TEST(Memory, AlignedReallocateKeepsContentAndAlignment)
{
    std::mt19937 random(1234);
    for (size_t alignment : {8u, 32u, 256u, 4096u})
    {
        std::vector<unsigned char> reference;
        unsigned char* block = nullptr;
        for (int step = 0; step < 200; ++step)
        {
            const size_t size = random() % 5000;
            block = static_cast<unsigned char*>(Platkit_Memory_AlignedReallocate(block, size, alignment));
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(IsAligned(block, std::max<size_t>(alignment, 16)));
            const size_t kept = std::min(size, reference.size());
            ASSERT_TRUE(std::equal(reference.begin(), reference.begin() + kept, block)) << "step " << step;
            reference.resize(size);
            for (size_t i = 0; i < size; ++i)
                reference[i] = block[i] = static_cast<unsigned char>(random());
        }
        Platkit_Memory_AlignedFree(block);
    }
}

TEST(Memory, AlignedReallocateOfNullOrToZeroGivesAlignedBlock)
{
    void* block = Platkit_Memory_AlignedReallocate(nullptr, 0, 128);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 128));
    block = Platkit_Memory_AlignedReallocate(block, 0, 128);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 128));
    Platkit_Memory_AlignedFree(block);
}

TEST(MemoryDeathTest, AlignmentThatIsNotAPowerOfTwoAborts)
{
    EXPECT_DEATH(Platkit_Memory_AlignedAllocate(64, 24), "");
    EXPECT_DEATH(Platkit_Memory_AlignedAllocate(64, 0), "");
}
} // namespace
