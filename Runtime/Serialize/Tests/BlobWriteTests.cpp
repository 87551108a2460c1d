// The blob writer: structures laid out as in memory, pointees appended depth first behind them,
// 32-bit offsets for 32-bit targets, and reduce-copy sharing equal pointees without changing what
// any pointer reaches.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct BlobTestLeaf
{
    int32_t a = 0;
    float b = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

struct BlobTestInner
{
    uint8_t x = 0;
    double y = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Align();
        transfer.Transfer(y, "y");
    }
};

// Padding of every kind: after a byte, before a nested structure, at the end.
struct BlobTestPlain
{
    uint8_t flag = 0;
    BlobTestInner inner;
    uint16_t tail = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(tail, "tail");
    }
};
static_assert(sizeof(BlobTestPlain) == 32);

struct BlobTestNode
{
    OffsetPtr<int32_t> value;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

struct BlobTestTree
{
    uint8_t kind = 0;
    OffsetPtr<BlobTestLeaf> leaf;
    uint32_t nodeCount = 0;
    OffsetPtr<BlobTestNode> nodes;
    uint32_t weightCount = 0;
    OffsetPtr<double> weights;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "kind");
        transfer.Transfer(leaf, "leaf");
        OffsetPtrArrayTransfer<BlobTestNode> nodeArray(nodes, nodeCount);
        transfer.Transfer(nodeArray, "nodes");
        OffsetPtrArrayTransfer<double> weightArray(weights, weightCount);
        transfer.Transfer(weightArray, "weights");
    }
};
static_assert(sizeof(BlobTestTree) == 48);

struct BlobTestSmall
{
    int32_t first = 0;
    OffsetPtr<int32_t> pointer;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(pointer, "pointer");
    }
};

struct BlobTestTwins
{
    OffsetPtr<BlobTestLeaf> first;
    OffsetPtr<BlobTestLeaf> second;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct BlobTestHolder
{
    OffsetPtr<BlobTestLeaf> leaf;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(leaf, "leaf");
    }
};

struct BlobTestLater
{
    OffsetPtr<BlobTestLeaf> early;
    OffsetPtr<BlobTestHolder> holder;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(early, "early");
        transfer.Transfer(holder, "holder");
    }
};

struct BlobTestMixed
{
    OffsetPtr<int32_t> single;
    uint32_t count = 0;
    OffsetPtr<double> values;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(single, "single");
        OffsetPtrArrayTransfer<double> array(values, count);
        transfer.Transfer(array, "values");
    }
};

struct BlobTestFlags
{
    OffsetPtr<uint8_t> single;
    uint32_t count = 0;
    OffsetPtr<uint8_t> bytes;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(single, "single");
        OffsetPtrArrayTransfer<uint8_t> array(bytes, count);
        transfer.Transfer(array, "bytes");
    }
};

struct BlobTestUnwritten
{
    OffsetPtr<int64_t> pointer;
    int64_t later = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(pointer, "pointer");
        transfer.Transfer(later, "later");
    }
};

struct BlobTestPair
{
    int64_t a = 0;
    int64_t b = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

struct BlobTestNothing
{
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

struct BlobTestDecoy
{
    OffsetPtr<int64_t> decoy;
    OffsetPtr<BlobTestLeaf> leaf;
    OffsetPtr<BlobTestHolder> holder;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(decoy, "decoy");
        transfer.Transfer(leaf, "leaf");
        transfer.Transfer(holder, "holder");
    }
};

struct BlobTestOverlap
{
    OffsetPtr<int64_t> single;
    OffsetPtr<BlobTestPair> pair;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(single, "single");
        transfer.Transfer(pair, "pair");
    }
};

struct BlobTestToNothing
{
    OffsetPtr<BlobTestNothing> nothing;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nothing, "nothing");
    }
};

template <class T>
dynamic_array<uint8_t, 16> WriteTestBlob(T& root, BuildTargetPlatform target = kNoBuildTarget, bool reduceCopy = false)
{
    dynamic_array<uint8_t, 16> blob(kMemTempAlloc);
    BlobWrite write(blob, kNoTransferInstructionFlags, target);
    write.SetReduceCopy(reduceCopy);
    write.Transfer(root, "Base");
    EXPECT_FALSE(write.HasFailed());
    return blob;
}

// The blob used in place, as its users do.
template <class T>
const T& BlobInPlace(const dynamic_array<uint8_t, 16>& blob)
{
    return *reinterpret_cast<const T*>(blob.data());
}

int64_t BlobOffsetAt(const dynamic_array<uint8_t, 16>& blob, size_t position)
{
    int64_t offset;
    memcpy(&offset, blob.data() + position, sizeof(offset));
    return offset;
}

TEST(BlobWrite, PlainStructuresAreLaidOutAsInMemoryWithZeroPadding)
{
    BlobTestPlain plain;
    plain.flag = 0xFF;
    plain.inner.x = 0xEE;
    plain.inner.y = 2.5;
    plain.tail = 0xBEEF;
    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(plain);
    ASSERT_EQ(blob.size(), sizeof(BlobTestPlain));
    const BlobTestPlain& inPlace = BlobInPlace<BlobTestPlain>(blob);
    EXPECT_EQ(inPlace.flag, 0xFF);
    EXPECT_EQ(inPlace.inner.x, 0xEE);
    EXPECT_EQ(inPlace.inner.y, 2.5);
    EXPECT_EQ(inPlace.tail, 0xBEEF);
    const Bytes expected =
        StreamBytes().Int8(0xFF).Zeros(7).Int8(0xEE).Zeros(7).Raw(&plain.inner.y, 8).Int16(0xBEEF).Zeros(6).Take();
    EXPECT_EQ(Bytes(blob.begin(), blob.end()), expected);
}

TEST(BlobWrite, PointeesFollowDepthFirstAndTheBlobWorksInPlace)
{
    BlobTestLeaf leaf{3, 0.5f};
    int32_t values[] = {10, 20};
    BlobTestNode nodes[2];
    nodes[0].value = &values[0];
    nodes[1].value = &values[1];
    double weights[] = {1.5, -2.0, 4.0};
    BlobTestTree tree;
    tree.kind = 9;
    tree.leaf = &leaf;
    tree.nodeCount = 2;
    tree.nodes = nodes;
    tree.weightCount = 3;
    tree.weights = weights;

    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(tree);
    // Tree 0..48, leaf 48..56, nodes 56..72, their values 72..76 and 76..80, weights 80..104.
    ASSERT_EQ(blob.size(), 104u);
    EXPECT_EQ(BlobOffsetAt(blob, 8), 48 - 8);
    EXPECT_EQ(BlobOffsetAt(blob, 24), 56 - 24);
    EXPECT_EQ(BlobOffsetAt(blob, 56), 72 - 56);
    EXPECT_EQ(BlobOffsetAt(blob, 64), 76 - 64);
    EXPECT_EQ(BlobOffsetAt(blob, 40), 80 - 40);

    const BlobTestTree& inPlace = BlobInPlace<BlobTestTree>(blob);
    EXPECT_EQ(inPlace.kind, 9);
    EXPECT_EQ(inPlace.leaf->a, 3);
    EXPECT_EQ(inPlace.leaf->b, 0.5f);
    ASSERT_EQ(inPlace.nodeCount, 2u);
    EXPECT_EQ(*inPlace.nodes.Get()[0].value, 10);
    EXPECT_EQ(*inPlace.nodes.Get()[1].value, 20);
    ASSERT_EQ(inPlace.weightCount, 3u);
    EXPECT_EQ(std::vector<double>(inPlace.weights.Get(), inPlace.weights.Get() + 3),
              std::vector<double>({1.5, -2.0, 4.0}));
}

TEST(BlobWrite, NullPointersAndEmptyArraysWriteZerosAndAppendNothing)
{
    BlobTestTree tree;
    tree.kind = 1;
    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(tree);
    ASSERT_EQ(blob.size(), sizeof(BlobTestTree));
    for (size_t position : {size_t(8), size_t(24), size_t(40)})
        EXPECT_EQ(BlobOffsetAt(blob, position), 0) << position;
    const BlobTestTree& inPlace = BlobInPlace<BlobTestTree>(blob);
    EXPECT_TRUE(inPlace.leaf.IsNull());
    EXPECT_EQ(inPlace.nodeCount, 0u);
    EXPECT_TRUE(inPlace.nodes.IsNull());
}

// Arrays start at a multiple of 4 at least, and of their elements' alignment when that is larger:
// an array of doubles behind a 4-byte pointee would otherwise be misaligned for use in place.
TEST(BlobWrite, ArraysAreAlignedForTheirElements)
{
    int32_t one = 1;
    double values[] = {0.25, 0.75};
    BlobTestMixed mixed;
    mixed.single = &one;
    mixed.count = 2;
    mixed.values = values;
    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(mixed);
    // The structure 0..24, the int 24..28, the doubles from 32.
    ASSERT_EQ(blob.size(), 48u);
    EXPECT_EQ(BlobOffsetAt(blob, 16), 32 - 16);
    EXPECT_EQ(BlobInPlace<BlobTestMixed>(blob).values.Get()[1], 0.75);

    // Bytes are aligned to 4 all the same.
    uint8_t first = 7;
    uint8_t bytes[] = {1, 2, 3};
    BlobTestFlags flags;
    flags.single = &first;
    flags.count = 3;
    flags.bytes = bytes;
    const dynamic_array<uint8_t, 16> flagBlob = WriteTestBlob(flags);
    ASSERT_EQ(flagBlob.size(), 31u);
    EXPECT_EQ(BlobOffsetAt(flagBlob, 16), 28 - 16);
}

TEST(BlobWrite, ThirtyTwoBitTargetsGetFourByteOffsets)
{
    const struct
    {
        int target;
        bool wide;
    } cases[] = {{kNoBuildTarget, true}, {19, true}, {24, true}, {9, false}, {13, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        int32_t value = 0x12345678;
        BlobTestSmall small;
        small.first = -1;
        small.pointer = &value;
        const dynamic_array<uint8_t, 16> blob = WriteTestBlob(small, BuildTargetPlatform(c.target));
        const Bytes expected = c.wide ? StreamBytes().Int32(0xFFFFFFFF).Zeros(4).Int64(16 - 8).Int32(0x12345678).Take()
                                      : StreamBytes().Int32(0xFFFFFFFF).Int32(8 - 4).Int32(0x12345678).Take();
        EXPECT_EQ(Bytes(blob.begin(), blob.end()), expected);
    }
}

// A distance beyond 2^31 - 1 bytes cannot be held by a 32-bit offset: the write fails instead of
// storing a cut-off distance.
TEST(BlobWrite, AnOffsetTooFarForThirtyTwoBitsFailsTheWrite)
{
    const size_t farAlignment = size_t(1) << 31;
    {
        dynamic_array<uint8_t, 16> blob(kMemTempAlloc);
        BlobWrite write(blob, kNoTransferInstructionFlags, BuildTargetPlatform(9));
        LogCapture log;
        log.Expect(LogType_Error,
                   "A blob offset of 2147483648 bytes does not fit the 32-bit offsets of build target 9; the blob is "
                   "not written.");
        write.Push(8, nullptr, 4);
        BlobWrite::ReduceCopyData copy;
        write.TransferPtrImpl(true, &copy, farAlignment);
        write.Pop();
        EXPECT_TRUE(write.HasFailed());
        EXPECT_TRUE(blob.empty());
    }
    dynamic_array<uint8_t, 16> blob(kMemTempAlloc);
    BlobWrite write(blob, kNoTransferInstructionFlags, kNoBuildTarget);
    write.Push(8, nullptr, 8);
    BlobWrite::ReduceCopyData copy;
    write.TransferPtrImpl(true, &copy, farAlignment);
    write.Pop();
    EXPECT_FALSE(write.HasFailed());
    EXPECT_EQ(BlobOffsetAt(blob, 0), int64_t(farAlignment));
    EXPECT_EQ(copy.targetPosition, farAlignment);
    EXPECT_EQ(copy.sizeBefore, 8u);
}

TEST(BlobWrite, ReduceCopyStoresAnEqualPointeeOnceForBothPointers)
{
    BlobTestLeaf first{4, 1.0f};
    BlobTestLeaf second{4, 1.0f};
    BlobTestTwins twins;
    twins.first = &first;
    twins.second = &second;
    EXPECT_EQ(WriteTestBlob(twins).size(), 32u);
    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(twins, kNoBuildTarget, true);
    ASSERT_EQ(blob.size(), 24u);
    EXPECT_EQ(BlobOffsetAt(blob, 0), 16);
    EXPECT_EQ(BlobOffsetAt(blob, 8), 8);
    const BlobTestTwins& inPlace = BlobInPlace<BlobTestTwins>(blob);
    EXPECT_EQ(inPlace.first.Get(), inPlace.second.Get());
    EXPECT_EQ(inPlace.second->a, 4);

    second.b = 2.0f;
    EXPECT_EQ(WriteTestBlob(twins, kNoBuildTarget, true).size(), 32u);
}

TEST(BlobWrite, AShareToEarlierBytesIsANegativeOffset)
{
    BlobTestLeaf early{6, 3.0f};
    BlobTestLeaf same{6, 3.0f};
    BlobTestHolder holder;
    holder.leaf = &same;
    BlobTestLater later;
    later.early = &early;
    later.holder = &holder;
    const dynamic_array<uint8_t, 16> blob = WriteTestBlob(later, kNoBuildTarget, true);
    // Later 0..16, early 16..24, holder 24..32; the holder's leaf is the early one.
    ASSERT_EQ(blob.size(), 32u);
    EXPECT_EQ(BlobOffsetAt(blob, 24), 16 - 24);
    const BlobTestLater& inPlace = BlobInPlace<BlobTestLater>(blob);
    EXPECT_EQ(inPlace.holder->leaf.Get(), inPlace.early.Get());
}

// Equal bytes are shared only where they stay what they are: not in a structure whose later fields
// are still to be written, not reaching past the bytes kept, not for a pointee with nothing in it,
// and not for a pointee whose own pointers reach before it (the same bytes elsewhere would reach
// other data).
TEST(BlobWrite, ReduceCopyNeverChangesWhatAPointerReaches)
{
    int64_t zero = 0;
    BlobTestUnwritten unwritten;
    unwritten.pointer = &zero;
    unwritten.later = 7;
    const dynamic_array<uint8_t, 16> unwrittenBlob = WriteTestBlob(unwritten, kNoBuildTarget, true);
    EXPECT_EQ(*BlobInPlace<BlobTestUnwritten>(unwrittenBlob).pointer, 0);
    EXPECT_EQ(unwrittenBlob.size(), 24u);

    BlobTestPair pair;
    BlobTestOverlap overlap;
    overlap.single = &zero;
    overlap.pair = &pair;
    const dynamic_array<uint8_t, 16> overlapBlob = WriteTestBlob(overlap, kNoBuildTarget, true);
    // The pair's bytes must lie inside the blob wherever it is found.
    ASSERT_EQ(overlapBlob.size(), 40u);
    EXPECT_EQ(BlobOffsetAt(overlapBlob, 8) + 8 + int64_t(sizeof(BlobTestPair)), 40);

    BlobTestNothing nothing;
    BlobTestToNothing toNothing;
    toNothing.nothing = &nothing;
    EXPECT_FALSE(BlobInPlace<BlobTestToNothing>(WriteTestBlob(toNothing, kNoBuildTarget, true)).nothing.IsNull());

    // The structure 0..24, the decoy value 24..32, the leaf 32..40, the holder 40..48 aiming its equal leaf
    // at 32: 8 bytes holding -8, the same bytes as the decoy value.
    int64_t decoyValue = -8;
    BlobTestLeaf leaf{5, 5.0f};
    BlobTestLeaf sameLeaf{5, 5.0f};
    BlobTestHolder holder;
    holder.leaf = &sameLeaf;
    BlobTestDecoy decoy;
    decoy.decoy = &decoyValue;
    decoy.leaf = &leaf;
    decoy.holder = &holder;
    const dynamic_array<uint8_t, 16> decoyBlob = WriteTestBlob(decoy, kNoBuildTarget, true);
    const BlobTestDecoy& inPlace = BlobInPlace<BlobTestDecoy>(decoyBlob);
    EXPECT_EQ(*inPlace.decoy, -8);
    EXPECT_EQ(inPlace.holder->leaf.Get(), inPlace.leaf.Get());
    EXPECT_EQ(inPlace.holder->leaf->a, 5);
}
} // namespace
