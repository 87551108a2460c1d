// The blob builder: pages at their blob offsets, alignment counted in the blob, offset pointers set
// through blob offsets, and the blob copied out in one block.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/BlobBuilder.h"
#include "Runtime/Serialize/OffsetPtr.h"

namespace
{
template <class T>
T* BuilderAllocate(BlobBuilder& builder, size_t align = alignof(T))
{
    return static_cast<T*>(builder.Allocate(sizeof(T), align));
}

// Aims the pointer, which lives in the builder, at a target in the builder, as the blob will hold it.
template <class T>
void AimInBlob(const BlobBuilder& builder, OffsetPtr<T>& pointer, const T* target)
{
    pointer.SetOffset(int64_t(builder.PtrToOffset(target)) - int64_t(builder.PtrToOffset(&pointer)));
}

dynamic_array<uint8_t> BuiltBlob(const BlobBuilder& builder)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    builder.CreateBlob(blob);
    return blob;
}

TEST(BlobBuilder, OneAllocationIsTheWholeBlob)
{
    BlobBuilder builder(kMemTempAlloc, 64);
    *BuilderAllocate<uint32_t>(builder) = 0xCAFEF00D;
    const dynamic_array<uint8_t> blob = BuiltBlob(builder);
    ASSERT_EQ(blob.size(), 4u);
    uint32_t value;
    memcpy(&value, blob.data(), sizeof(value));
    EXPECT_EQ(value, 0xCAFEF00Du);
}

TEST(BlobBuilder, AnAllocationAlignedTo64GoesToTheNextMultipleOf64WhateverCameBefore)
{
    for (size_t firstSize : {size_t(4), size_t(7), size_t(8)})
    {
        SCOPED_TRACE(firstSize);
        BlobBuilder builder(kMemTempAlloc, 64);
        void* first = builder.Allocate(firstSize, 4);
        int32_t* second = static_cast<int32_t*>(builder.Allocate(4, 64));
        *second = 77;
        EXPECT_EQ(builder.PtrToOffset(second), 64);
        // A 32-bit distance in the first allocation, as a 32-bit target's pointer holds it.
        const int32_t distance = builder.PtrToOffset(second) - builder.PtrToOffset(first);
        memcpy(first, &distance, sizeof(distance));
        const dynamic_array<uint8_t> blob = BuiltBlob(builder);
        ASSERT_EQ(blob.size(), 68u);
        int32_t stored;
        memcpy(&stored, blob.data(), sizeof(stored));
        EXPECT_EQ(stored, 64);
        int32_t target;
        memcpy(&target, blob.data() + 64, sizeof(target));
        EXPECT_EQ(target, 77);
        for (size_t i = firstSize; i < 64; ++i)
            ASSERT_EQ(blob[i], 0) << i;
    }
}

TEST(BlobBuilder, OffsetPointersAcrossPagesWorkInTheBlobBothWays)
{
    struct Link
    {
        OffsetPtr<int32_t> forward;
        OffsetPtr<int32_t> backward;
    };
    BlobBuilder builder(kMemTempAlloc, 64);
    int32_t* early = BuilderAllocate<int32_t>(builder);
    *early = 1;
    Link* link = BuilderAllocate<Link>(builder);
    builder.Allocate(40, 1);
    int32_t* late = BuilderAllocate<int32_t>(builder, 64);
    *late = 2;
    AimInBlob(builder, link->forward, late);
    AimInBlob(builder, link->backward, early);
    EXPECT_GT(link->forward.GetOffset(), 0);
    EXPECT_EQ(link->backward.GetOffset(), -16);

    const dynamic_array<uint8_t> blob = BuiltBlob(builder);
    const Link& inBlob = *reinterpret_cast<const Link*>(blob.data() + builder.PtrToOffset(link));
    EXPECT_EQ(*inBlob.forward, 2);
    EXPECT_EQ(*inBlob.backward, 1);
}

TEST(BlobBuilder, AnAllocationThatWouldFillThePageExactlyTakesANewPage)
{
    const struct
    {
        size_t before;
        bool samePage;
    } cases[] = {{55, true}, {56, true}, {59, false}, {60, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        BlobBuilder builder(kMemTempAlloc, 64);
        uint8_t* first = static_cast<uint8_t*>(builder.Allocate(c.before, 1));
        memset(first, 0x11, c.before);
        uint8_t* second = static_cast<uint8_t*>(builder.Allocate(4, 4));
        memset(second, 0x22, 4);
        const size_t position = (c.before + 3) / 4 * 4;
        EXPECT_EQ(size_t(builder.PtrToOffset(second)), position);
        EXPECT_EQ(second == first + position, c.samePage);
        const dynamic_array<uint8_t> blob = BuiltBlob(builder);
        ASSERT_EQ(blob.size(), position + 4);
        EXPECT_EQ(blob[c.before - 1], 0x11);
        EXPECT_EQ(blob[position], 0x22);
    }
}

TEST(BlobBuilder, AllocationsBiggerThanAPageGetAPageOfWholePages)
{
    BlobBuilder builder(kMemTempAlloc, 64);
    uint8_t* big = static_cast<uint8_t*>(builder.Allocate(200, 1));
    memset(big, 0x33, 200);
    // Room is left in the big page: the next allocation follows directly.
    uint8_t* next = static_cast<uint8_t*>(builder.Allocate(50, 1));
    EXPECT_EQ(next, big + 200);
    EXPECT_EQ(builder.CountBlobSize(), 250u);
    const dynamic_array<uint8_t> blob = BuiltBlob(builder);
    ASSERT_EQ(blob.size(), 250u);
    EXPECT_EQ(blob[199], 0x33);
    EXPECT_EQ(blob[200], 0);
}

// Padding for an alignment larger than what is left of a page lies past the page's memory; the blob
// holds zeros there and nothing is read beyond the page.
TEST(BlobBuilder, PaddingPastTheEndOfAPageIsZerosInTheBlob)
{
    BlobBuilder builder(kMemTempAlloc, 64);
    *BuilderAllocate<uint32_t>(builder) = 0xFFFFFFFF;
    uint32_t* aligned = static_cast<uint32_t*>(builder.Allocate(4, 256));
    *aligned = 5;
    EXPECT_EQ(builder.PtrToOffset(aligned), 256);
    const dynamic_array<uint8_t> blob = BuiltBlob(builder);
    ASSERT_EQ(blob.size(), 260u);
    for (size_t i = 4; i < 256; ++i)
        ASSERT_EQ(blob[i], 0) << i;
    std::vector<uint8_t> copied(blob.size(), 0xEE);
    builder.CopyBlob(copied.data());
    EXPECT_EQ(copied, std::vector<uint8_t>(blob.begin(), blob.end()));
}

// A page opened at an offset that is no multiple of 16 still hands out memory aligned as asked, so
// that structures can be built in place.
TEST(BlobBuilder, MemoryIsAlignedAsItsBlobOffsetOnEveryPage)
{
    for (size_t align : {size_t(2), size_t(4), size_t(8), size_t(16)})
    {
        SCOPED_TRACE(align);
        BlobBuilder builder(kMemTempAlloc, 64);
        builder.Allocate(60, 1);
        builder.Allocate(5, 1);
        void* aligned = builder.Allocate(8, align);
        EXPECT_EQ(builder.PtrToOffset(aligned) % int(align), 0);
        EXPECT_EQ(uintptr_t(aligned) % align, 0u);
    }
}

TEST(BlobBuilder, PointersAreFoundOnTheirPagesEndsIncluded)
{
    BlobBuilder builder(kMemTempAlloc, 64);
    uint8_t* first = static_cast<uint8_t*>(builder.Allocate(10, 1));
    uint8_t* second = static_cast<uint8_t*>(builder.Allocate(60, 1));
    EXPECT_EQ(builder.PtrToOffset(first + 5), 5);
    EXPECT_EQ(builder.PtrToOffset(first + 10), 10);
    EXPECT_EQ(builder.PtrToOffset(second + 60), 70);
    const int outside = 0;
    EXPECT_EQ(builder.PtrToOffset(&outside), 0);
    // Deallocating gives nothing back: the memory stays in the blob.
    builder.Deallocate(second);
    second[0] = 9;
    EXPECT_EQ(BuiltBlob(builder)[10], 9);
}
} // namespace
