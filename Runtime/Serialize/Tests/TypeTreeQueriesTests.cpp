// The questions asked of type trees: streamed compatibility, managed references, type-name parsing.
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Serialize/TypeTreeQueries.h"

using namespace TypeTreeQueries;

namespace
{
// Base { m_Value:int, m_List:vector { Array { size:int, data:float } } } with sizes and versions set.
void BuildQueriesTestTree(TypeTree& tree)
{
    BuildTestTree(tree, {{0, "Thing", "Base"},
                         {1, "int", "m_Value"},
                         {1, "vector", "m_List"},
                         {2, "Array", "Array"},
                         {3, "int", "size"},
                         {3, "float", "data"}});
    const int sizes[] = {-1, 4, -1, -1, 4, 4};
    for (size_t i = 0; i < 6; ++i)
        tree.GetData()->m_Nodes[i].m_ByteSize = sizes[i];
    tree.GetData()->m_Nodes[2].m_MetaFlag = kMetaAlignAfter;
    tree.GetData()->m_Nodes[3].m_TypeFlags = TypeTreeNode::kFlagIsArray;
}

TEST_F(SerializeTest, StreamedCompatibilityComparesWhatTheStreamHoldsOnly)
{
    const struct
    {
        const char* what;
        std::function<void(TypeTree&)> change;
        bool compatible;
    } cases[] = {
        {"nothing", [](TypeTree&) {}, true},
        {"array flag", [](TypeTree& t) { t.GetData()->m_Nodes[3].m_TypeFlags = 0; }, true},
        {"index", [](TypeTree& t) { t.GetData()->m_Nodes[4].m_Index = 17; }, true},
        {"other meta flag", [](TypeTree& t) { t.GetData()->m_Nodes[1].m_MetaFlag |= 0x1; }, true},
        {"reference hash", [](TypeTree& t) { t.GetData()->m_Nodes[5].m_RefTypeHash = 99; }, true},
        {"align after", [](TypeTree& t) { t.GetData()->m_Nodes[2].m_MetaFlag = 0; }, false},
        {"byte size", [](TypeTree& t) { t.GetData()->m_Nodes[5].m_ByteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.GetData()->m_Nodes[1].m_Version = 2; }, false},
        {"field name", [](TypeTree& t) { t.AssignNameString(t.Root().Children(), "m_Other"); }, false},
        {"type name", [](TypeTree& t) { t.AssignTypeString(t.Root().Children(), "SInt32"); }, false},
        {"extra child", [](TypeTree& t) { t.GetData()->AddChildNode(0); }, false},
    };
    TypeTree reference(kMemTypeTree);
    BuildQueriesTestTree(reference);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree changed(kMemTypeTree);
        BuildQueriesTestTree(changed);
        c.change(changed);
        EXPECT_EQ(IsStreamedBinaryCompatible(reference.Root(), changed.Root()), c.compatible);
        EXPECT_EQ(IsStreamedBinaryCompatible(changed.Root(), reference.Root()), c.compatible);
    }
}

TEST_F(SerializeTest, ManagedReferencesAreARegistryAmongTheRootsChildren)
{
    TypeTree tree(kMemTypeTree);
    EXPECT_FALSE(HasManagedReferences(tree));
    BuildQueriesTestTree(tree);
    EXPECT_FALSE(HasManagedReferences(tree));
    // Deeper registries belong to nested data, not to the object.
    tree.GetData()->m_Nodes[4].m_TypeFlags = TypeTreeNode::kFlagIsRegistry;
    EXPECT_FALSE(HasManagedReferences(tree));
    tree.GetData()->m_Nodes[2].m_TypeFlags = TypeTreeNode::kFlagIsRegistry;
    EXPECT_TRUE(HasManagedReferences(tree));
}

TEST(TypeTreeQueries, FindTypeTreeSeparatorStopsAtTheFirstDot)
{
    EXPECT_EQ(FindTypeTreeSeparator("abc"), 3u);
    EXPECT_EQ(FindTypeTreeSeparator("a.b"), 1u);
    EXPECT_EQ(FindTypeTreeSeparator(""), 0u);
}

TEST(TypeTreeQueries, TypeNamesSplitIntoAssemblyNamespaceAndClass)
{
    const struct
    {
        const char* text;
        bool parsed;
        const char* assembly;
        const char* nameSpace;
        const char* className;
    } cases[] = {
        {"Game.Core Game.Units.Hero", true, "Game.Core", "Game.Units", "Hero"},
        {"Asm Ns.Class Ignored", true, "Asm", "Ns", "Class"},
        // Parts the text does not name keep their values.
        {"Hero", true, "old asm", "old ns", "Hero"},
        {"Ns.Hero", true, "old asm", "Ns", "Hero"},
        {"0123", true, "old asm", "old ns", "0123"},
        {"123", false, "old asm", "old ns", "old class"},
        {"0", false, "old asm", "old ns", "old class"},
        {"", false, "old asm", "old ns", "old class"},
        {" ", false, "old asm", "old ns", "old class"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        FullyQualifiedTypeNameParts parts;
        parts.assemblyName = "old asm";
        parts.nameSpace = "old ns";
        parts.className = "old class";
        EXPECT_EQ(FullyQualifiedTypeNameParts::TryGetFromString(c.text, parts), c.parsed);
        EXPECT_STREQ(parts.assemblyName.c_str(), c.assembly);
        EXPECT_STREQ(parts.nameSpace.c_str(), c.nameSpace);
        EXPECT_STREQ(parts.className.c_str(), c.className);
    }
}

TEST(TypeTreeQueries, TypeNamesPrintWithoutEmptyParts)
{
    FullyQualifiedTypeNameParts parts;
    parts.className = "Hero";
    EXPECT_STREQ(parts.ToString().c_str(), "Hero");
    parts.nameSpace = "Game.Units";
    EXPECT_STREQ(parts.ToString().c_str(), "Game.Units.Hero");
    parts.assemblyName = "Game";
    EXPECT_STREQ(parts.ToString().c_str(), "Game Game.Units.Hero");
    FullyQualifiedTypeNameParts back;
    ASSERT_TRUE(FullyQualifiedTypeNameParts::TryGetFromString(parts.ToString(), back));
    EXPECT_STREQ(back.ToString().c_str(), "Game Game.Units.Hero");
}

TEST(TypeTreeQueries, SignaturesKeepTheNamePartsApart)
{
    const uint64_t signature = GenerateTypeTreeSignature("Hero", "Game", "Assembly");
    EXPECT_EQ(GenerateTypeTreeSignature("Hero", "Game", "Assembly"), signature);
    EXPECT_NE(GenerateTypeTreeSignature("Hero", "", "GameAssembly"), signature);
    EXPECT_NE(GenerateTypeTreeSignature("GameHero", "", "Assembly"), signature);
    EXPECT_NE(GenerateTypeTreeSignature("Assembly", "Game", "Hero"), signature);
}
} // namespace
