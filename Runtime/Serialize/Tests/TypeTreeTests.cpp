#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
class TypeTreeTest : public SerializeTest
{
};

constexpr uint32_t kCommon = TypeTreeNode::kCommonStringBit;

TEST_F(TypeTreeTest, ANewTreeIsAnUnnamedRootAlone)
{
    TypeTree tree(kMemTypeTree);
    const TypeTreeIterator root = tree.Root();
    ASSERT_FALSE(root.IsNull());
    EXPECT_TRUE(root.Type().IsNull());
    EXPECT_TRUE(root.Name().IsNull());
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_TRUE(root.Children().IsNull());
    EXPECT_TRUE(root.Next().IsNull());
    EXPECT_TRUE(root.Last() == root);
    const TypeTreeNode& node = *root.GetNode();
    EXPECT_EQ(node.m_Version, 1);
    EXPECT_EQ(node.m_ByteSize, -1);
    EXPECT_EQ(node.m_Index, -1);
    EXPECT_EQ(root.ByteOffset(), 0xFFFFFFFFu);
}

TEST_F(TypeTreeTest, TreesShareTheirNodeDataByReference)
{
    TypeTreeShareableData* data = OXLEN_NEW(TypeTreeShareableData, kMemTypeTree)(kMemTypeTree);
    EXPECT_EQ(data->GetRefCount(), 1);
    {
        TypeTree tree(data, kMemTypeTree);
        EXPECT_EQ(data->GetRefCount(), 2);
        EXPECT_TRUE(tree.IsDataShared());
        TypeTree copy(tree);
        TypeTree assigned(kMemTypeTree);
        assigned = copy;
        assigned = assigned;
        EXPECT_EQ(assigned.GetData(), data);
        EXPECT_EQ(data->GetRefCount(), 4);
    }
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
}

TEST_F(TypeTreeTest, AWeakPoolIsNotCounted)
{
    TypeTree::Pool* pool = OXLEN_NEW(TypeTree::Pool, kMemTypeTree)();
    {
        TypeTree counted(kMemTypeTree);
        counted.SetReferencedTypes(pool, false);
        TypeTree weak(kMemTypeTree);
        weak.SetReferencedTypes(pool, true);
        EXPECT_EQ(pool->GetRefCount(), 2);
        TypeTree copyOfWeak(weak);
        EXPECT_EQ(pool->GetRefCount(), 2);
        // Assignment always counts.
        TypeTree assigned(kMemTypeTree);
        assigned = weak;
        EXPECT_EQ(pool->GetRefCount(), 3);
        EXPECT_EQ(assigned.GetReferencedTypes(), pool);
    }
    EXPECT_EQ(pool->GetRefCount(), 1);
    pool->Release();
}

TEST_F(TypeTreeTest, CommonNamesAreOffsetsIntoTheCommonBufferAndOthersAreAddedOnce)
{
    TypeTreeShareableData* data = OXLEN_NEW(TypeTreeShareableData, kMemTypeTree)(kMemTypeTree);
    uint32_t offset = 0;
    data->CreateString(offset, "int");
    EXPECT_EQ(offset, 222u | kCommon);
    data->CreateString(offset, "");
    EXPECT_EQ(offset, 1169u | kCommon);
    data->CreateString(offset, "m_Speed");
    EXPECT_EQ(offset, 0u);
    data->CreateString(offset, "m_Mass");
    EXPECT_EQ(offset, 8u);
    data->CreateString(offset, "m_Speed");
    EXPECT_EQ(offset, 0u);
    // The tail of an own string is a string of its own, copied before the buffer grows.
    data->CreateString(offset, data->m_StringBuffer.data() + 2);
    EXPECT_EQ(offset, 15u);
    EXPECT_STREQ(data->ResolveString(offset), "Speed");
    EXPECT_EQ(data->m_StringBuffer.size(), 21u);
    data->Release();
}

TEST_F(TypeTreeTest, IteratorsWalkTheFlattenedTree)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"},
                         {1, "vector", "m_List"},
                         {2, "Array", "Array"},
                         {3, "int", "size"},
                         {3, "int", "data"},
                         {1, "float", "m_Speed"},
                         {1, "Pair", "m_Pair"},
                         {2, "int", "first"}});
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator list = root.Children();
    const TypeTreeIterator speed = list.Next();
    const TypeTreeIterator pair = speed.Next();
    EXPECT_EQ(speed.GetNodeIndex(), 5u);
    EXPECT_EQ(pair.GetNodeIndex(), 6u);
    EXPECT_TRUE(pair.Next().IsNull());
    EXPECT_TRUE(list.Last() == pair);
    EXPECT_TRUE(pair.Children().Father() == pair);
    const TypeTreeIterator data = list.Children().Children().Next();
    EXPECT_TRUE(data.Father().Father() == list);
    EXPECT_TRUE(data.Next().IsNull());
    EXPECT_TRUE(speed.Father() == root);
    EXPECT_TRUE(speed.Children().IsNull());
    EXPECT_EQ(TypeTreeQueries::GetTypeChildrenCount(root), 3);
    EXPECT_EQ(TypeTreeQueries::GetTypeChildrenCount(speed), 0);
    // The sibling searches were cached: known siblings, and "none" where a shallower node follows;
    // a search that runs off the end caches nothing.
    const dynamic_array<int32_t>& next = tree.GetData()->m_NextIndex;
    EXPECT_EQ(next[1], 5);
    EXPECT_EQ(next[5], 6);
    EXPECT_EQ(next[4], -2);
    EXPECT_EQ(next[6], -1);
    EXPECT_EQ(tree.Root().Children().Next().GetNodeIndex(), 5u);
}

TEST_F(TypeTreeTest, FindChildMatchesWholeNamesOnly)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"}, {1, "string", "m_NameTag"}, {1, "string", "m_Name"}, {1, "int", ""}});
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.FindChild("m_Name").GetNodeIndex(), 2u);
    EXPECT_EQ(root.FindChild("").GetNodeIndex(), 3u);
    EXPECT_TRUE(root.FindChild("m_Nam").IsNull());
    EXPECT_TRUE(root.FindChild(core::string_ref("m_Name\0x", 8)).IsNull());
}

TEST_F(TypeTreeTest, NamesCompareByPointerInTheCommonBufferAndByTextElsewhere)
{
    const char* commonInt = Oxlen::CommonString::gLiteral_int;
    const char* tailOfUnsignedInt = Oxlen::CommonString::gLiteral_unsigned_int + 9;
    const char ownInt[] = "int";
    const char ownFloat[] = "float";
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {commonInt, commonInt, true},          {commonInt, ownInt, true}, {ownInt, ownFloat, false},
        {commonInt, tailOfUnsignedInt, false}, {nullptr, ownInt, false},  {nullptr, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeTreeString{c.a} == TypeTreeString{c.b}, c.equal)
            << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST_F(TypeTreeTest, ByteOffsetsGrowWithNoneForTheNodesBetween)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"}, {1, "int", "a"}, {1, "int", "b"}});
    const TypeTreeIterator b = tree.Root().Children().Next();
    tree.AssignByteOffset(b, 0x80000010u);
    EXPECT_EQ(tree.GetData()->m_ByteOffsets.size(), 3u);
    EXPECT_EQ(tree.Root().ByteOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(tree.Root().Children().ByteOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(b.ByteOffset(), 0x80000010u);
}

TEST_F(TypeTreeTest, DebugPrintWritesOneIndentedLinePerNode)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"}, {1, "string", "m_Name"}});
    core::string all;
    tree.Root().DebugPrint(all, 0, kDebugPrintAll);
    EXPECT_EQ(std::string(all.c_str()), "Base Type:Thing ByteSize:-1 MetaFlag:0 (node index: -1)\n"
                                        "\tm_Name Type:string ByteSize:-1 MetaFlag:0 (node index: -1)\n");

    TypeTreeNode& name = tree.GetData()->m_Nodes[1];
    name.m_TypeFlags = TypeTreeNode::kFlagIsArray | TypeTreeNode::kFlagIsArrayOfRefs;
    name.m_MetaFlag = 0x80004000u;
    name.m_ByteSize = 4;
    name.m_Index = 7;
    tree.AssignByteOffset(tree.Root().Children(), 0x80000024u);
    struct Case
    {
        int instructions;
        const char* line;
    };
    const Case cases[] = {
        {kDebugPrintName, "\t\tm_Name\n"},
        {kDebugPrintType | kDebugPrintByteSize, "\t\t Type:string ByteSize:4\n"},
        {kDebugPrintMetaFlag, "\t\t MetaFlag:-2147467264\n"},
        {kDebugPrintByteOffset, "\t\t Offset:36\n"},
        {kDebugPrintTypeFlags, "\t\t IsArray IsArrayOfRefs\n"},
        {kDebugPrintNodeIndex, "\t\t (node index: 7)\n"},
    };
    for (const Case& c : cases)
    {
        core::string line;
        tree.Root().Children().DebugPrint(line, 2, c.instructions);
        EXPECT_EQ(std::string(line.c_str()), c.line) << c.instructions;
    }
}
} // namespace
