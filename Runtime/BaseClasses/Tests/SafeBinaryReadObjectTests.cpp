// Game objects and the tag manager read by the type-tree-driven reader from trees and bytes written
// out by hand, including the layouts of older versions.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
class SafeBinaryReadObjectTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        SafeBinaryRead::InitializeStdConverters();
    }

    static SafeReadResult SafeReadObject(Object& object, const StoredTree& stored, const Bytes& bytes)
    {
        return SafeRead(stored, bytes, [&](SafeBinaryRead& transfer) { object.VirtualRedirectTransfer(transfer); });
    }

    static StreamBytes& Reference(StreamBytes& bytes, const Object* object)
    {
        return bytes.Int32(uint32_t(object->GetInstanceID())).Int64(0);
    }

    // The fields after the component list: the layer stored in 16 bits, then name, tag and flag.
    static void StoreGameObjectTail(StoredTree& stored)
    {
        stored.Node(1, "UInt16", "m_Layer", 2, kMetaAlignAfter).String(1, "m_Name");
        stored.Node(1, "UInt16", "m_Tag", 2).Node(1, "bool", "m_IsActive", 1);
    }
    static void AppendGameObjectTail(StreamBytes& bytes)
    {
        bytes.Int16(5).Zeros(2).Int32(4).Text("Hero").Int16(3).Int8(1);
    }

    void ExpectHeroWith(const GameObject& hero, std::vector<const Oxlen::Component*> components)
    {
        ASSERT_EQ(size_t(hero.GetComponentCount()), components.size());
        for (size_t i = 0; i < components.size(); ++i)
            EXPECT_EQ(hero.GetComponentPtrAtIndex(int(i)), components[i]);
        EXPECT_EQ(hero.GetLayer(), 5);
        EXPECT_STREQ(hero.GetName(), "Hero");
        EXPECT_EQ(hero.GetTag(), 3u);
        EXPECT_TRUE(hero.IsSelfActive());
    }
};

TEST_F(SafeBinaryReadObjectTest, AGameObjectReadsItsComponentsAndConvertsItsLayer)
{
    GameObject* owner = MakeGameObject("Owner", false);
    TestComponent* first = AddTestComponent(*owner, "first");
    TestOtherComponent* second = AddTestComponent<TestOtherComponent>(*owner, "second");
    StoredTree stored;
    stored.Node(0, "GameObject", "Base", -1, kMetaChildAligned, 6);
    stored.Vector(1, "m_Component", 0x10000041 | kMetaAlignAfter).Node(3, "ComponentPair", "data", 12);
    stored.Reference(4, "Component", "component");
    StoreGameObjectTail(stored);
    StreamBytes bytes;
    Reference(Reference(bytes.Int32(2), first), second);
    AppendGameObjectTail(bytes);

    GameObject* hero = Make<GameObject>();
    const SafeReadResult result = SafeReadObject(*hero, stored, bytes.Take());
    EXPECT_FALSE(result.outOfBounds);
    ExpectHeroWith(*hero, {first, second});
    EXPECT_EQ(hero->QueryComponentByExactType(TypeOf<TestOtherComponent>()), second);
}

TEST_F(SafeBinaryReadObjectTest, AGameObjectOfVersionFourReadsItsComponentsFromPairs)
{
    GameObject* owner = MakeGameObject("Owner", false);
    TestComponent* first = AddTestComponent(*owner, "first");
    TestComponent* second = AddTestComponent(*owner, "second");
    StoredTree stored;
    stored.Node(0, "GameObject", "Base", -1, kMetaChildAligned, 4);
    stored.Vector(1, "m_Component", kMetaAlignAfter).Node(3, "pair", "data", 16).Node(4, "int", "first", 4);
    stored.Reference(4, "Component", "second");
    StoreGameObjectTail(stored);
    StreamBytes bytes;
    bytes.Int32(3);
    Reference(bytes.Int32(114), first);
    // A pair without a component is dropped.
    bytes.Int32(1).Int32(0).Int64(0);
    Reference(bytes.Int32(114), second);
    AppendGameObjectTail(bytes);

    // The stored list replaces the one the game object had.
    GameObject* hero = MakeGameObject("Stale", false);
    AddTestComponent(*hero, "stale");
    SafeReadObject(*hero, stored, bytes.Take());
    ExpectHeroWith(*hero, {first, second});
}

TEST_F(SafeBinaryReadObjectTest, ATagManagerOfVersionOneRegistersTheUserLayersItStores)
{
    StoredTree stored;
    stored.Node(0, "TagManager", "Base", -1, 0, 1);
    stored.Vector(1, "tags").String(3, "data");
    stored.String(1, "Builtin Layer 0")
        .String(1, "Builtin Layer 3")
        .String(1, "User Layer 8")
        .String(1, "User Layer 31");
    StreamBytes bytes;
    bytes.Int32(1).Int32(5).Text("Enemy").Zeros(3);
    bytes.Int32(4).Text("Zero").Int32(5).Text("Three").Zeros(3).Int32(5).Text("Eight").Zeros(3);
    bytes.Int32(3).Text("Top").Zeros(1);

    TagManager* tags = Make<TagManager>();
    const SafeReadResult result = SafeReadObject(*tags, stored, bytes.Take());
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_STREQ(tags->TagToString(20000).c_str(), "Enemy");
    const std::vector<std::pair<unsigned, std::string>> layers = {{0, "Default"}, {3, ""}, {4, "Water"},
                                                                  {8, "Eight"},   {9, ""}, {31, "Top"}};
    for (const auto& [index, name] : layers)
        EXPECT_EQ(tags->LayerToString(index).c_str(), name) << index;
    // No sorting layers stored: the default one stays.
    EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(0), 0);
}
} // namespace
