#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
class TypeTreeIOTest : public SerializeTest
{
};

const char kInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

// clang-format off
// Two nodes: the root "Base" of type "Thing" (the one string of its own buffer) and its child
// "data" of type "int", an array of byte size 4, index 1, aligned after, with a reference hash.
const std::vector<uint8_t> kBlobLittleEndian = {
    0x02, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,                          // N, S
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x37, 0x00, 0x00, 0x80,  // root
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          //
    0x02, 0x00, 0x01, 0x01, 0xDE, 0x00, 0x00, 0x80, 0x6A, 0x00, 0x00, 0x80,  // child
    0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,                          //
    'T',  'h',  'i',  'n',  'g',  0x00,                                      // strings
};
// The same tree big-endian: the hashes, levels and type flags stay as they are.
const std::vector<uint8_t> kBlobBigEndian = {
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x06,                          //
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x37,  //
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          //
    0x00, 0x02, 0x01, 0x01, 0x80, 0x00, 0x00, 0xDE, 0x80, 0x00, 0x00, 0x6A,  //
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,                          //
    'T',  'h',  'i',  'n',  'g',  0x00,                                      //
};
// clang-format on
// Where the fields of the little-endian blob lie.
constexpr size_t kNodeCountAt = 0;
constexpr size_t kStringSizeAt = 4;
constexpr size_t kRootLevelAt = 10;
constexpr size_t kRootNameAt = 16;
constexpr size_t kChildLevelAt = 42;
constexpr size_t kChildTypeAt = 44;

void BuildBlobTree(TypeTree& tree)
{
    BuildTestTree(tree, {{0, "Thing", "Base"}, {1, "int", "data"}});
    TypeTreeNode& child = tree.GetData()->m_Nodes[1];
    child.m_Version = 2;
    child.m_TypeFlags = TypeTreeNode::kFlagIsArray;
    child.m_ByteSize = 4;
    child.m_Index = 1;
    child.m_MetaFlag = 0x4000;
    child.m_RefTypeHash = 0x0807060504030201ull;
    tree.GetData()->m_Nodes[0].m_Index = 0;
}

bool ReadTree(TypeTree& tree, const std::vector<uint8_t>& bytes, SerializedFileFormatVersion version, bool swap,
              size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool read = TypeTreeIO::ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = size_t(cursor - bytes.data());
    return read;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

TEST_F(TypeTreeIOTest, ReadsTheCurrentBlobInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TypeTree tree(kMemTypeTree);
        size_t consumed = 0;
        ASSERT_TRUE(
            ReadTree(tree, bigEndian ? kBlobBigEndian : kBlobLittleEndian, kRefTypeHashInNodes, bigEndian, &consumed));
        EXPECT_EQ(consumed, kBlobLittleEndian.size());
        EXPECT_EQ(DescribeTree(tree), (std::vector<std::string>{"Base:Thing", "  data:int"}));
        const TypeTreeNode& child = tree.GetData()->m_Nodes[1];
        EXPECT_EQ(child.m_Version, 2);
        EXPECT_EQ(child.m_TypeFlags, TypeTreeNode::kFlagIsArray);
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_Index, 1);
        EXPECT_EQ(child.m_MetaFlag, 0x4000u);
        EXPECT_EQ(child.m_RefTypeHash, 0x0807060504030201ull);
        EXPECT_EQ(tree.GetData()->m_Levels.size(), 2u);
        EXPECT_EQ(tree.GetData()->m_NextIndex[1], -1);
    }
}

TEST_F(TypeTreeIOTest, WritesTheCurrentBlobInEitherByteOrder)
{
    TypeTree tree(kMemTypeTree);
    BuildBlobTree(tree);
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        out.push_back(0xAA); // appended after what the array holds
        TypeTreeIO::WriteTypeTree(tree, out, bigEndian);
        std::vector<uint8_t> expected = {0xAA};
        const std::vector<uint8_t>& blob = bigEndian ? kBlobBigEndian : kBlobLittleEndian;
        expected.insert(expected.end(), blob.begin(), blob.end());
        EXPECT_EQ(ToVector(out), expected) << bigEndian;
    }
}

TEST_F(TypeTreeIOTest, OlderBlobsHaveNoHashAndKeepOnlyTheArrayFlag)
{
    // The records of the little-endian blob without their hashes; the child's type flags hold 2.
    std::vector<uint8_t> older(kBlobLittleEndian.begin(), kBlobLittleEndian.begin() + 8);
    older.insert(older.end(), kBlobLittleEndian.begin() + 8, kBlobLittleEndian.begin() + 32);
    older.insert(older.end(), kBlobLittleEndian.begin() + 40, kBlobLittleEndian.begin() + 64);
    older.insert(older.end(), kBlobLittleEndian.end() - 6, kBlobLittleEndian.end());
    older[8 + 24 + 3] = TypeTreeNode::kFlagIsRef;
    for (SerializedFileFormatVersion version : {kBlobTypeTrees, kBlobTypeTreesForGood, kScriptTypeIndexInTypes})
    {
        TypeTree tree(kMemTypeTree);
        size_t consumed = 0;
        ASSERT_TRUE(ReadTree(tree, older, version, false, &consumed)) << version;
        EXPECT_EQ(consumed, older.size());
        EXPECT_EQ(DescribeTree(tree), (std::vector<std::string>{"Base:Thing", "  data:int"}));
        EXPECT_EQ(tree.GetData()->m_Nodes[1].m_TypeFlags, TypeTreeNode::kFlagIsArray);
        EXPECT_EQ(tree.GetData()->m_Nodes[1].m_RefTypeHash, 0u);
    }
}

TEST_F(TypeTreeIOTest, ABlobOfNoNodesConsumesItsCountAndLeavesTheTree)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"}});
    size_t consumed = 0;
    EXPECT_TRUE(ReadTree(tree, {0, 0, 0, 0, 0xEE}, kCurrentSerializeVersion, false, &consumed));
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(DescribeTree(tree), std::vector<std::string>{"Base:Thing"});
    // A tree that describes nothing yet is written as such a blob.
    dynamic_array<uint8_t> out(kMemTempAlloc);
    TypeTreeIO::WriteTypeTree(TypeTree(kMemTypeTree), out, true);
    EXPECT_EQ(ToVector(out), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(TypeTreeIOTest, ABlobIsCheckedWholeBeforeItReplacesTheTree)
{
    struct Case
    {
        const char* fault;
        size_t at;
        uint32_t value; // stored at `at`, 4 bytes, or 1 byte for a level
        bool isLevel;
    };
    const Case cases[] = {
        {"one node more than the data holds", kNodeCountAt, 3, false},
        {"a node count that would need 128 GB", kNodeCountAt, 0xFFFFFFFFu, false},
        {"one string byte more than the data holds", kStringSizeAt, 7, false},
        {"a string size beyond the data", kStringSizeAt, 0xFFFFFFF0u, false},
        {"an own string past the buffer", kChildTypeAt, 6, false},
        {"a common string past the buffer", kChildTypeAt, 1170u | TypeTreeNode::kCommonStringBit, false},
        {"the middle of a common string", kRootNameAt, 56u | TypeTreeNode::kCommonStringBit, false},
        {"a root below level 0", kRootLevelAt, 1, true},
        {"a child two levels deeper", kChildLevelAt, 2, true},
        {"a second root", kChildLevelAt, 0, true},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = kBlobLittleEndian;
        if (c.isLevel)
            bytes[c.at] = uint8_t(c.value);
        else
            PutU32(bytes, c.at, c.value);
        TypeTree tree(kMemTypeTree);
        BuildTestTree(tree, {{0, "Kept", "Base"}});
        EXPECT_FALSE(ReadTree(tree, bytes, kCurrentSerializeVersion, false)) << c.fault;
        EXPECT_EQ(DescribeTree(tree), std::vector<std::string>{"Base:Kept"}) << c.fault;
    }
    // Strings that do not end in a NUL before the end of the buffer.
    std::vector<uint8_t> unterminated = kBlobLittleEndian;
    PutU32(unterminated, kStringSizeAt, 8);
    unterminated.push_back('A');
    unterminated.push_back('B');
    PutU32(unterminated, kChildTypeAt, 6);
    TypeTree tree(kMemTypeTree);
    EXPECT_FALSE(ReadTree(tree, unterminated, kCurrentSerializeVersion, false));
    // The data ends inside the last record.
    const std::vector<uint8_t> cut(kBlobLittleEndian.begin(), kBlobLittleEndian.begin() + 50);
    EXPECT_FALSE(ReadTree(tree, cut, kCurrentSerializeVersion, false));
}

// One recursive-form node; `children` follows the fields.
void AppendRecursiveNode(GoldenBytes& bytes, SerializedFileFormatVersion version, const char* type, const char* name,
                         int32_t byteSize, int32_t index, uint32_t typeFlags, uint32_t nodeVersion, uint32_t metaFlag,
                         uint32_t children)
{
    bytes.Str(type).Str(name).U32(uint32_t(byteSize));
    if (version == kRecursiveNodesWithPadding)
        bytes.U32(0xDDDDDDDDu);
    if (version != kRecursiveNodesWithoutIndex)
        bytes.U32(uint32_t(index));
    bytes.U32(typeFlags).U32(nodeVersion);
    if (version != kRecursiveNodesWithoutIndex)
        bytes.U32(metaFlag);
    bytes.U32(children);
}

TEST_F(TypeTreeIOTest, ReadsTheRecursiveFormOfEachOldVersion)
{
    struct Case
    {
        SerializedFileFormatVersion version;
        bool bigEndian;
    };
    const Case cases[] = {{SerializedFileFormatVersion(0), false},
                          {kRecursiveNodesWithPadding, false},
                          {kRecursiveNodesWithoutIndex, true},
                          {kHeaderAtStart, true},
                          {kScriptTypeReferences, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        GoldenBytes bytes(c.bigEndian);
        AppendRecursiveNode(bytes, c.version, "Thing", "Base", -1, 0, 0, 1, 0, 2);
        // The older integer names become the current ones; only the low byte and the low 16 bits
        // of the flags and version words count.
        AppendRecursiveNode(bytes, c.version, "SInt32", "m_Count", 4, 1, 0x101, 0x10003, 0x4000, 0);
        AppendRecursiveNode(bytes, c.version, "UInt32", "m_Mask", 4, 2, 0, 1, 0, 0);
        bytes.U8(0xEE);
        TypeTree tree(kMemTypeTree);
        const uint8_t* cursor = bytes.Begin();
        ASSERT_TRUE(TypeTreeIO::ReadTypeTree(tree, cursor, bytes.End(), c.version, c.bigEndian));
        EXPECT_EQ(cursor, bytes.End() - 1);
        EXPECT_EQ(DescribeTree(tree),
                  (std::vector<std::string>{"Base:Thing", "  m_Count:int", "  m_Mask:unsigned int"}));
        EXPECT_EQ(tree.Root().Children().Type().c_str(), Oxlen::CommonString::gLiteral_int);
        const TypeTreeNode& count = tree.GetData()->m_Nodes[1];
        EXPECT_EQ(count.m_ByteSize, 4);
        EXPECT_EQ(count.m_TypeFlags, 1);
        EXPECT_EQ(count.m_Version, 3);
        const bool hasIndex = c.version != kRecursiveNodesWithoutIndex;
        EXPECT_EQ(count.m_Index, hasIndex ? 1 : -1);
        EXPECT_EQ(count.m_MetaFlag, hasIndex ? 0x4000u : 0u);
    }
}

// A root with `count` leaf children.
GoldenBytes WideTree(uint32_t count)
{
    GoldenBytes bytes;
    AppendRecursiveNode(bytes, kHeaderAtStart, "Thing", "Base", -1, 0, 0, 1, 0, count);
    for (uint32_t i = 0; i < count; ++i)
        AppendRecursiveNode(bytes, kHeaderAtStart, "int", "x", 4, 0, 0, 1, 0, 0);
    return bytes;
}

// A chain of `count` nodes, each the only child of the one before.
GoldenBytes DeepTree(uint32_t count)
{
    GoldenBytes bytes;
    for (uint32_t i = 0; i < count; ++i)
        AppendRecursiveNode(bytes, kHeaderAtStart, "Thing", "x", -1, 0, 0, 1, 0, i + 1 < count ? 1 : 0);
    return bytes;
}

TEST_F(TypeTreeIOTest, TheRecursiveFormAllows5000ChildrenAndANestingOf50)
{
    struct Case
    {
        const char* shape;
        GoldenBytes bytes;
        size_t nodes;
        bool accepted;
    };
    const Case cases[] = {
        {"5000 children", WideTree(5000), 5001, true},
        {"5001 children", WideTree(5001), 1, false},
        {"a chain of 50", DeepTree(50), 50, true},
        {"a chain of 51", DeepTree(51), 51, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        if (!c.accepted)
            log.Expect(LogType_Error, kInvalidHeader);
        TypeTree tree(kMemTypeTree);
        const uint8_t* cursor = c.bytes.Begin();
        EXPECT_EQ(TypeTreeIO::ReadTypeTree(tree, cursor, c.bytes.End(), kHeaderAtStart, false), c.accepted) << c.shape;
        EXPECT_EQ(tree.GetData()->m_Nodes.size(), c.nodes) << c.shape;
        EXPECT_EQ(log.Count(LogType_Error), c.accepted ? 0u : 1u) << c.shape;
    }
}

TEST_F(TypeTreeIOTest, ARecursiveNodeCutShortFailsWithoutAMessage)
{
    GoldenBytes whole;
    AppendRecursiveNode(whole, kHeaderAtStart, "Thing", "Base", -1, 0, 0, 1, 0, 0);
    LogCapture log;
    // Inside the type name, inside the field name, inside each fixed field.
    for (size_t size : {3, 8, 13, 20, 33})
    {
        const std::vector<uint8_t> cut(whole.Begin(), whole.Begin() + size);
        TypeTree tree(kMemTypeTree);
        EXPECT_FALSE(ReadTree(tree, cut, kHeaderAtStart, false)) << size;
    }
    GoldenBytes negative;
    AppendRecursiveNode(negative, kHeaderAtStart, "Thing", "Base", -1, 0, 0, 1, 0, 0xFFFFFFFFu);
    log.Expect(LogType_Error, kInvalidHeader);
    TypeTree tree(kMemTypeTree);
    EXPECT_FALSE(ReadTree(tree, negative.Bytes(), kHeaderAtStart, false));
}
} // namespace
