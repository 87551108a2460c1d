// The type trees the generator builds for the framework's kinds of fields, against trees written
// out by hand; debug indices and the byte offsets of native and managed fields.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
class GenerateTypeTreeTransferTest : public SerializeTest
{
};

constexpr int kArray = TypeTreeNode::kFlagIsArray;

typedef std::function<void(GenerateTypeTreeTransfer&)> DescribeFields;

// The tree of a root "Base" of type "Record" holding the described fields.
std::vector<TreeRow> GenerateRecordRows(const DescribeFields& describe,
                                        TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, flags, nullptr, 0);
    transfer.BeginTransfer("Base", "Record", nullptr, kMetaNone);
    describe(transfer);
    transfer.EndTransfer();
    return TreeRows(tree);
}

struct VersionedInner
{
    int32_t x = 0;
    static const char* GetTypeString() { return "VersionedInner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
    }
};

struct PlainInner
{
    VersionedInner inner;
    static const char* GetTypeString() { return "PlainInner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
    }
};

struct GeneratedTreeCase
{
    const char* what;
    DescribeFields describe;
    std::vector<TreeRow> expected;
};

TEST_F(GenerateTypeTreeTransferTest, EachKindOfFieldGivesItsNodes)
{
    const GeneratedTreeCase cases[] = {
        {"two ints",
         [](GenerateTypeTreeTransfer& transfer)
         {
             int32_t a = 0, b = 0;
             transfer.Transfer(a, "a");
             transfer.Transfer(b, "b");
         },
         {{0, "Record", "Base", 8, 0, 0}, {1, "int", "a", 4, 1, 0}, {1, "int", "b", 4, 2, 0}}},
        {"a bool, then Align",
         [](GenerateTypeTreeTransfer& transfer)
         {
             bool flag = false;
             transfer.Transfer(flag, "flag");
             transfer.Align();
         },
         {{0, "Record", "Base", 1, 0, 0x8000}, {1, "bool", "flag", 1, 1, 0x4000}}},
        {"Align without a field",
         [](GenerateTypeTreeTransfer& transfer) { transfer.Align(); },
         {{0, "Record", "Base", 0, 0, 0}}},
        {"an array of ints",
         [](GenerateTypeTreeTransfer& transfer)
         {
             dynamic_array<int32_t> values(kMemTempAlloc);
             values.push_back(7);
             values.push_back(8);
             transfer.Transfer(values, "values");
         },
         {{0, "Record", "Base", -1, 0, 0},
          {1, "vector", "values", -1, 1, 0},
          {2, "Array", "Array", -1, 2, 0, 1, kArray},
          {3, "int", "size", 4, 3, 0},
          {3, "int", "data", 4, 4, 0}}},
        {"an array of three strings",
         [](GenerateTypeTreeTransfer& transfer)
         {
             std::vector<core::string> names{core::string("a"), core::string("bb"), core::string("ccc")};
             transfer.Transfer(names, "names");
         },
         {{0, "Record", "Base", -1, 0, 0x8000},
          {1, "vector", "names", -1, 1, 0x8000},
          {2, "Array", "Array", -1, 2, 0x8000, 1, kArray},
          {3, "int", "size", 4, 3, 0},
          {3, "string", "data", -1, 4, 0x8000},
          {4, "Array", "Array", -1, 5, 0x4001, 1, kArray},
          {5, "int", "size", 4, 6, 0x1},
          {5, "char", "data", 1, 7, 0x1}}},
        {"a map",
         [](GenerateTypeTreeTransfer& transfer)
         {
             std::map<int32_t, core::string> table{{1, core::string("one")}};
             transfer.Transfer(table, "table");
         },
         {{0, "Record", "Base", -1, 0, 0x8000},
          {1, "map", "table", -1, 1, 0x8000},
          {2, "Array", "Array", -1, 2, 0x8000, 1, kArray},
          {3, "int", "size", 4, 3, 0},
          {3, "pair", "data", -1, 4, 0x8000},
          {4, "int", "first", 4, 5, 0},
          {4, "string", "second", -1, 6, 0x8000},
          {5, "Array", "Array", -1, 7, 0x4001, 1, kArray},
          {6, "int", "size", 4, 8, 0x1},
          {6, "char", "data", 1, 9, 0x1}}},
        {"a fixed array",
         [](GenerateTypeTreeTransfer& transfer)
         {
             int16_t slots[4] = {};
             StaticArrayTransfer<int16_t, 4> fixed(slots);
             transfer.Transfer(fixed, "slots");
         },
         {{0, "Record", "Base", -1, 0, 0},
          {1, "staticvector", "slots", -1, 1, 0},
          {2, "Array", "Array", -1, 2, 0, 1, kArray},
          {3, "int", "size", 4, 3, 0},
          {3, "SInt16", "data", 2, 4, 0}}},
        {"typeless data",
         [](GenerateTypeTreeTransfer& transfer)
         {
             unsigned size = 3;
             uint8_t bytes[3] = {1, 2, 3};
             transfer.TransferTypeless(&size, "blob", kMetaInternal);
             transfer.TransferTypelessData(size, bytes);
         },
         {{0, "Record", "Base", -1, 0, 0x8000},
          {1, "TypelessData", "blob", -1, 1, 0x4001, 1, kArray},
          {2, "int", "size", 4, 2, 0x1},
          {2, "UInt8", "data", 1, 3, 0x1}}},
        {"a resource image",
         [](GenerateTypeTreeTransfer& transfer)
         {
             StreamingInfo info;
             transfer.TransferResourceImage(ActiveResourceImage(0), "info", info, nullptr, 0, 0, nullptr);
         },
         {{0, "Record", "Base", -1, 0, 0x8000},
          {1, "StreamingInfo", "info", -1, 1, 0x8000, 2},
          {2, "UInt64", "offset", 8, 2, 0},
          {2, "unsigned int", "size", 4, 3, 0},
          {2, "string", "path", -1, 4, 0x8000},
          {3, "Array", "Array", -1, 5, 0x4001, 1, kArray},
          {4, "int", "size", 4, 6, 0x1},
          {4, "char", "data", 1, 7, 0x1}}},
        {"references",
         [](GenerateTypeTreeTransfer& transfer)
         {
             PPtr<SerializeTestHeir> heir;
             ImmediatePtr<SerializeTestHost> host;
             transfer.Transfer(heir, "m_Heir", kMetaStrongReference);
             transfer.Transfer(host, "m_Host");
         },
         {{0, "Record", "Base", 24, 0, 0},
          {1, "PPtr<SerializeTestHeir>", "m_Heir", 12, 1, 0x40},
          {2, "int", "m_FileID", 4, 2, 0x41},
          {2, "SInt64", "m_PathID", 8, 3, 0x41},
          {1, "PPtr<SerializeTestHost>", "m_Host", 12, 4, 0},
          {2, "int", "m_FileID", 4, 5, 0x1},
          {2, "SInt64", "m_PathID", 8, 6, 0x1}}},
        {"versions of nested types",
         [](GenerateTypeTreeTransfer& transfer)
         {
             transfer.SetVersion(5);
             PlainInner plain;
             transfer.Transfer(plain, "plain");
         },
         {{0, "Record", "Base", 4, 0, 0, 5},
          {1, "PlainInner", "plain", 4, 1, 0, 1},
          {2, "VersionedInner", "inner", 4, 2, 0, 2},
          {3, "int", "x", 4, 3, 0, 1}}},
        {"an explicit type name",
         [](GenerateTypeTreeTransfer& transfer)
         {
             int32_t mask = 0;
             transfer.TransferWithTypeString(mask, "m_Mask", "BitField", TransferMetaFlags(0x400000));
         },
         {{0, "Record", "Base", 4, 0, 0}, {1, "BitField", "m_Mask", 4, 1, 0x400000}}},
    };
    for (const GeneratedTreeCase& test : cases)
        EXPECT_EQ(GenerateRecordRows(test.describe), test.expected) << test.what;
}

TEST_F(GenerateTypeTreeTransferTest, ScalarsAreNamedByKindAndSize)
{
    const std::vector<TreeRow> rows = GenerateRecordRows(
        [](GenerateTypeTreeTransfer& transfer)
        {
            bool b = false;
            char c = 0;
            int8_t s8 = 0;
            uint8_t u8 = 0;
            int16_t s16 = 0;
            uint16_t u16 = 0;
            int32_t s32 = 0;
            uint32_t u32 = 0;
            int64_t s64 = 0;
            uint64_t u64 = 0;
            long long ll = 0;
            unsigned long long ull = 0;
            float f = 0;
            double d = 0;
            transfer.Transfer(b, "b");
            transfer.Transfer(c, "c");
            transfer.Transfer(s8, "s8");
            transfer.Transfer(u8, "u8");
            transfer.Transfer(s16, "s16");
            transfer.Transfer(u16, "u16");
            transfer.Transfer(s32, "s32");
            transfer.Transfer(u32, "u32");
            transfer.Transfer(s64, "s64");
            transfer.Transfer(u64, "u64");
            transfer.Transfer(ll, "ll");
            transfer.Transfer(ull, "ull");
            transfer.Transfer(f, "f");
            transfer.Transfer(d, "d");
        });
    const std::vector<TreeRow> expected = {
        {0, "Record", "Base", 60, 0, 0}, {1, "bool", "b", 1, 1, 0},      {1, "char", "c", 1, 2, 0},
        {1, "SInt8", "s8", 1, 3, 0},     {1, "UInt8", "u8", 1, 4, 0},    {1, "SInt16", "s16", 2, 5, 0},
        {1, "UInt16", "u16", 2, 6, 0},   {1, "int", "s32", 4, 7, 0},     {1, "unsigned int", "u32", 4, 8, 0},
        {1, "SInt64", "s64", 8, 9, 0},   {1, "UInt64", "u64", 8, 10, 0}, {1, "SInt64", "ll", 8, 11, 0},
        {1, "UInt64", "ull", 8, 12, 0},  {1, "float", "f", 4, 13, 0},    {1, "double", "d", 8, 14, 0},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(GenerateTypeTreeTransferTest, WithoutDebugIndicesDebugFieldsAndTheirChildrenAreLeftUncounted)
{
    const DescribeFields describe = [](GenerateTypeTreeTransfer& transfer)
    {
        int32_t first = 0, debug = 0, last = 0;
        dynamic_array<int32_t> debugList(kMemTempAlloc);
        transfer.Transfer(first, "first");
        transfer.Transfer(debug, "debug", kMetaDebugField);
        transfer.Transfer(debugList, "debugList", kMetaDebugField);
        transfer.Transfer(last, "last");
    };
    const std::vector<TreeRow> uncounted = {
        {0, "Record", "Base", -1, 0, 0},
        {1, "int", "first", 4, 1, 0},
        {1, "int", "debug", 4, -1, 0x1000},
        {1, "vector", "debugList", -1, -1, 0x1000},
        {2, "Array", "Array", -1, -1, 0x1000, 1, kArray},
        {3, "int", "size", 4, -1, 0x1000},
        {3, "int", "data", 4, -1, 0x1000},
        {1, "int", "last", 4, 2, 0},
    };
    EXPECT_EQ(GenerateRecordRows(describe, kTransferNoDebugIndices), uncounted);

    std::vector<TreeRow> counted = uncounted;
    for (size_t i = 0; i < counted.size(); ++i)
        counted[i].index = int(i);
    EXPECT_EQ(GenerateRecordRows(describe), counted);
}

TEST_F(GenerateTypeTreeTransferTest, TheTreeKeepsTheFlagsItWasGeneratedWith)
{
    const TransferInstructionFlags flags = kTransferFileLocalIds | kTransferNoDebugIndices;
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, flags, nullptr, 0);
    EXPECT_EQ(transfer.GetFlags(), flags);
    EXPECT_EQ(tree.GetData()->m_FlagsAtGeneration, uint64_t(flags));
}

struct OffsetRecord
{
    int32_t a = 0;
    int64_t b = 0;
    dynamic_array<int32_t> list{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(list, "list");
        int32_t temporary = 0;
        transfer.Transfer(temporary, "temporary");
    }
};

// The byte offset of each node, in node order, for an object said to start at `start`, natively or
// as a managed object.
std::vector<uint32_t> GenerateOffsets(OffsetRecord& record, const char* start, bool managed)
{
    TypeTree tree(kMemTypeTree);
    const int size = int(sizeof(record));
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, managed ? nullptr : const_cast<char*>(start),
                                      managed ? 0 : size);
    if (managed)
        transfer.SetScriptingObject(ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(const_cast<char*>(start))),
                                    size);
    transfer.TransferWithTypeString(record, "Base", "OffsetRecord");
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < tree.GetData()->m_Nodes.size(); ++i)
        offsets.push_back(TypeTreeIterator(&tree, tree.GetData(), i).ByteOffset());
    return offsets;
}

TEST_F(GenerateTypeTreeTransferTest, FieldsInTheObjectRecordTheirOffsetsManagedOnesWithBit31)
{
    OffsetRecord record;
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const char* start = reinterpret_cast<const char*>(&record);
    const uint32_t b = uint32_t(reinterpret_cast<const char*>(&record.b) - start);
    const uint32_t list = uint32_t(reinterpret_cast<const char*>(&record.list) - start);
    // Base, a, b, list, its Array, size and element (neither in the object), then a temporary.
    EXPECT_EQ(GenerateOffsets(record, start, false),
              (std::vector<uint32_t>{0, 0, b, list, kNone, kNone, kNone, kNone}));
    constexpr uint32_t kManaged = 0x80000000u;
    EXPECT_EQ(GenerateOffsets(record, start, true),
              (std::vector<uint32_t>{kManaged, kManaged, kManaged | b, kManaged | list, kNone, kNone, kNone, kNone}));
    // Fields 4 GB past an object lie outside it, although their distance cut to 32 bits is small.
    const char* fourGigabytesBefore = reinterpret_cast<const char*>(uintptr_t(start) - (uintptr_t(1) << 32));
    EXPECT_EQ(GenerateOffsets(record, fourGigabytesBefore, false), std::vector<uint32_t>(8, kNone));
}
} // namespace
