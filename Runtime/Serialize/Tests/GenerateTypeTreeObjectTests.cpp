// The type trees of the engine's objects built so far, against trees written out by hand.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

class TypeTreeTestBehaviour : public Behaviour
{
    OXLEN_DECLARE_OBJECT(TypeTreeTestBehaviour, Behaviour)
public:
    TypeTreeTestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

private:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

OXLEN_IMPLEMENT_OBJECT(TypeTreeTestBehaviour, 91030);

namespace
{
constexpr int kObjectArray = TypeTreeNode::kFlagIsArray;

class GenerateTypeTreeObjectTest : public CoreClassesTest
{
protected:
    void RegisterTestClasses() override { RegisterOxlenClass<TypeTreeTestBehaviour>("Test"); }

    static std::vector<TreeRow> Generate(Object& object, size_t size,
                                         TransferInstructionFlags flags = kNoTransferInstructionFlags)
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeTransfer transfer(tree, flags, &object, int(size));
        object.VirtualRedirectTransfer(transfer);
        return TreeRows(tree);
    }
};

// A string field's nodes below a field of the given level, index and inherited marks.
void AppendStringRows(std::vector<TreeRow>& rows, int level, const char* name, int index, uint32_t marks)
{
    rows.push_back({level, "string", name, -1, index, marks | 0x8000});
    rows.push_back({level + 1, "Array", "Array", -1, index + 1, marks | 0x4001, 1, kObjectArray});
    rows.push_back({level + 2, "int", "size", 4, index + 2, marks | 0x1});
    rows.push_back({level + 2, "char", "data", 1, index + 3, marks | 0x1});
}

TEST_F(GenerateTypeTreeObjectTest, AGameObjectIsItsComponentsLayerNameTagAndActiveFlag)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    AddTestComponent(*gameObject, "component");
    constexpr uint32_t kComponents = 0x10000041;
    std::vector<TreeRow> expected = {
        {0, "GameObject", "Base", -1, 0, 0x8000, 6},
        {1, "vector", "m_Component", -1, 1, kComponents | 0x4000},
        {2, "Array", "Array", -1, 2, kComponents, 1, kObjectArray},
        {3, "int", "size", 4, 3, kComponents},
        {3, "ComponentPair", "data", 12, 4, kComponents},
        {4, "PPtr<Component>", "component", 12, 5, kComponents},
        {5, "int", "m_FileID", 4, 6, kComponents},
        {5, "SInt64", "m_PathID", 8, 7, kComponents},
        {1, "unsigned int", "m_Layer", 4, 8, 0},
    };
    AppendStringRows(expected, 1, "m_Name", 9, 0);
    expected.push_back({1, "UInt16", "m_Tag", 2, 13, 0});
    expected.push_back({1, "bool", "m_IsActive", 1, 14, 0});
    EXPECT_EQ(Generate(*gameObject, sizeof(GameObject)), expected);
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

TEST_F(GenerateTypeTreeObjectTest, TheTagManagerIsItsTagsLayersAndSortingLayers)
{
    TagManager* tagManager = Make<TagManager>();
    std::vector<TreeRow> expected = {{0, "TagManager", "Base", -1, 0, 0x8000, 2}};
    for (const char* name : {"tags", "layers"})
    {
        const int index = int(expected.size());
        expected.push_back({1, "vector", name, -1, index, 0x8000});
        expected.push_back({2, "Array", "Array", -1, index + 1, 0x8000, 1, kObjectArray});
        expected.push_back({3, "int", "size", 4, index + 2, 0});
        AppendStringRows(expected, 3, "data", index + 3, 0);
    }
    expected.push_back({1, "vector", "m_SortingLayers", -1, 15, 0xC000});
    expected.push_back({2, "Array", "Array", -1, 16, 0x8000, 1, kObjectArray});
    expected.push_back({3, "int", "size", 4, 17, 0});
    expected.push_back({3, "SortingLayerEntry", "data", -1, 18, 0x8000});
    AppendStringRows(expected, 4, "name", 19, 0);
    expected[19].metaFlag |= 0x4000;
    expected.push_back({4, "unsigned int", "uniqueID", 4, 23, 0x4000});
    EXPECT_EQ(Generate(*tagManager, sizeof(TagManager)), expected);
}

struct ObjectTreeCase
{
    const char* what;
    TransferInstructionFlags flags;
    std::vector<TreeRow> expected;
};

TEST_F(GenerateTypeTreeObjectTest, ComponentsBehavioursAndNamedObjects)
{
    const std::vector<TreeRow> gameObjectLink = {
        {1, "PPtr<GameObject>", "m_GameObject", 12, 1, 0x41},
        {2, "int", "m_FileID", 4, 2, 0x41},
        {2, "SInt64", "m_PathID", 8, 3, 0x41},
    };
    std::vector<TreeRow> component = {{0, "TestComponent", "Base", 12, 0, 0}};
    component.insert(component.end(), gameObjectLink.begin(), gameObjectLink.end());
    std::vector<TreeRow> behaviour = {{0, "TypeTreeTestBehaviour", "Base", 13, 0, 0x8000}};
    behaviour.insert(behaviour.end(), gameObjectLink.begin(), gameObjectLink.end());
    behaviour.push_back({1, "UInt8", "m_Enabled", 1, 4, 0x4101});
    std::vector<TreeRow> named = {{0, "TestNamedAsset", "Base", -1, 0, 0x8000}};
    AppendStringRows(named, 1, "m_Name", 1, 0x80001);

    const struct
    {
        Object* object;
        size_t size;
        ObjectTreeCase test;
    } cases[] = {
        {Make<TestComponent>(), sizeof(TestComponent), {"a component", kNoTransferInstructionFlags, component}},
        {Make<TestComponent>(),
         sizeof(TestComponent),
         {"a component without hierarchy links", kTransferSkipHierarchy, {{0, "TestComponent", "Base", 0, 0, 0}}}},
        {Make<TypeTreeTestBehaviour>(),
         sizeof(TypeTreeTestBehaviour),
         {"a behaviour", kNoTransferInstructionFlags, behaviour}},
        {Make<TestNamedAsset>(), sizeof(TestNamedAsset), {"a named object", kNoTransferInstructionFlags, named}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Generate(*entry.object, entry.size, entry.test.flags), entry.test.expected) << entry.test.what;
}
} // namespace
