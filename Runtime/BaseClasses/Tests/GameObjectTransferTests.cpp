// The streamed forms of game objects, components and named objects, against bytes built by hand,
// and what reading them back restores.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
class GameObjectTransferTest : public CoreClassesTest
{
protected:
    // A reference as the stream holds it without file-local identifiers.
    static StreamBytes& Reference(StreamBytes& bytes, const Object* object)
    {
        return bytes.Int32(uint32_t(object != nullptr ? object->GetInstanceID() : 0)).Int64(0);
    }
};

TEST_F(GameObjectTransferTest, AGameObjectIsItsComponentsLayerNameTagAndActiveFlag)
{
    GameObject* hero = MakeGameObject("Hero", true);
    TestComponent* first = AddTestComponent(*hero, "first");
    TestOtherComponent* second = AddTestComponent<TestOtherComponent>(*hero, "second");
    hero->SetLayer(5);
    hero->SetTag(3);

    StreamBytes expected;
    expected.Int32(2);
    Reference(expected, first);
    Reference(expected, second);
    expected.Int32(5).Int32(4).Text("Hero").Int16(3).Int8(1);
    EXPECT_EQ(WriteObject(*hero), expected.Take());

    GameObject* copy = Make<GameObject>();
    const ReadResult result = ReadObject(*copy, expected.Take());
    EXPECT_EQ(result.end, expected.Take().size());
    EXPECT_FALSE(result.outOfBounds);
    ASSERT_EQ(copy->GetComponentCount(), 2);
    EXPECT_EQ(copy->GetComponentPtrAtIndex(0), first);
    EXPECT_EQ(copy->QueryComponentByExactType(TypeOf<TestOtherComponent>()), second);
    EXPECT_EQ(copy->GetLayer(), 5);
    EXPECT_EQ(copy->GetTag(), 3u);
    EXPECT_STREQ(copy->GetName(), "Hero");
    EXPECT_TRUE(copy->IsSelfActive());
}

TEST_F(GameObjectTransferTest, ComponentsThatDoNotResolveAreDroppedWithOneWarning)
{
    GameObject* hero = MakeGameObject("Hero", false);
    TestComponent* kept = AddTestComponent(*hero, "kept");
    StreamBytes stream;
    stream.Int32(3);
    Reference(stream, hero); // not a component
    Reference(stream, kept);
    stream.Int32(987654).Int64(0); // no object
    stream.Int32(0).Int32(0).Int16(0).Int8(0);

    GameObject* copy = Make<GameObject>();
    LogCapture log;
    ReadObject(*copy, stream.Take());
    ASSERT_EQ(copy->GetComponentCount(), 1);
    EXPECT_EQ(copy->GetComponentPtrAtIndex(0), kept);
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>{"GameObject contains a component type that is not recognized\n"});
}

TEST_F(GameObjectTransferTest, SkippingTheHierarchyLeavesOutTheLinksBetweenGameObjectsAndComponents)
{
    GameObject* hero = MakeGameObject("Hi", false);
    TestComponent* component = AddTestComponent(*hero, "component");
    EXPECT_EQ(WriteObject(*hero, kTransferSkipHierarchy),
              StreamBytes().Int32(0).Int32(2).Text("Hi").Zeros(2).Int16(0).Int8(0).Take());
    EXPECT_EQ(WriteObject(*component, kTransferSkipHierarchy), Bytes());

    StreamBytes linked;
    Reference(linked, hero);
    EXPECT_EQ(WriteObject(*component), linked.Take());

    TestComponent* detached = Make<TestComponent>();
    ReadObject(*detached, linked.Take(), kTransferSkipHierarchy);
    EXPECT_EQ(detached->GetGameObjectPtr(), nullptr);
    ReadObject(*detached, linked.Take());
    EXPECT_EQ(detached->GetGameObjectPtr(), hero);
}

TEST_F(GameObjectTransferTest, ANamedObjectIsItsName)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    asset->SetName("Rock");
    const Bytes expected = StreamBytes().Int32(4).Text("Rock").Take();
    EXPECT_EQ(WriteObject(*asset), expected);
    TestNamedAsset* copy = Make<TestNamedAsset>();
    ReadObject(*copy, expected);
    EXPECT_STREQ(copy->GetName(), "Rock");
}
} // namespace
