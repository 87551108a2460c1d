#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectManager.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class GameObjectTest : public CoreClassesTest
{
protected:
    static std::vector<GameObject*> Listed(const GameObjectManager::GameObjectList& list)
    {
        std::vector<GameObject*> listed;
        for (GameObject* gameObject : list)
            listed.push_back(gameObject);
        return listed;
    }
    static std::vector<GameObject*> TaggedList(unsigned tag)
    {
        const auto found = GetGameObjectManager().m_TaggedNodes.find(tag);
        return found != GetGameObjectManager().m_TaggedNodes.end() ? Listed(*found->second)
                                                                   : std::vector<GameObject*>();
    }
    static std::vector<GameObject*> UntaggedList() { return Listed(GetGameObjectManager().m_ActiveNodes); }
};

TEST_F(GameObjectTest, ActivationAwakensTheComponentsAndDeactivationDeactivatesThem)
{
    GameObject* go = MakeGameObject("Hero", false);
    EXPECT_FALSE(go->IsActive());
    AddTestComponent(*go, "a");
    AddTestComponent(*go, "b");
    go->Activate();
    EXPECT_TRUE(go->IsActive());
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_EQ(UntaggedList(), std::vector<GameObject*>{go});
    go->Deactivate(kDeactivateComponentRemoval);
    EXPECT_FALSE(go->IsActive());
    EXPECT_TRUE(UntaggedList().empty());
    go->Deactivate(kDeactivateNormal);
    go->SetActiveRecursivelyDeprecated(true);
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"a awake 0", "b awake 0", "a awake 8", "b awake 8", "a deactivate 1",
                                        "b deactivate 1", "a awake 8", "b awake 8"}));
}

TEST_F(GameObjectTest, APersistentGameObjectIsNeverActiveAndDeactivatingItOnlyClearsItsFlag)
{
    GameObject* go = MakeGameObject("Asset", false);
    AddTestComponent(*go, "a");
    go->SetIsPersistent(true);
    go->MarkActiveRecursively(true);
    go->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    go->Deactivate(kDeactivateNormal);
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"a awake 0"}) << "no component is deactivated";
}

TEST_F(GameObjectTest, ActivationFromADeactivatingComponentIsRefusedButAwakeMayChangeItFreely)
{
    GameObject* go = MakeGameObject("Hero", true);
    TestComponent* a = AddTestComponent(*go, "a");
    AddTestComponent(*go, "b");
    a->onDeactivate = [go] { go->Activate(); };
    {
        LogCapture log;
        log.Expect(LogType_Error, "GameObject is already being activated or deactivated.");
        go->Deactivate(kDeactivateNormal);
        EXPECT_EQ(log.Count(LogType_Error), 1u);
    }
    EXPECT_FALSE(go->IsActive());
    EXPECT_FALSE(go->IsSelfActive()) << "the refused activation changed nothing";

    a->onDeactivate = nullptr;
    a->onAwake = [go] { go->Deactivate(kDeactivateNormal); };
    g_ComponentEvents.clear();
    go->Activate();
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"a awake 8", "a deactivate 0", "b deactivate 0", "b awake 8"}));
}

TEST_F(GameObjectTest, AComponentDestroyedBeforeItsTurnIsNotAwakened)
{
    GameObject* go = MakeGameObject("Hero", false);
    TestComponent* a = AddTestComponent(*go, "a");
    TestComponent* b = AddTestComponent(*go, "b");
    a->onAwake = [go, b]
    {
        go->RemoveComponentAtIndex(go->GetComponentIndex(b));
        DestroySingleObject(b);
    };
    g_ComponentEvents.clear();
    go->Activate();
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"a awake 8", "a OnDidRemoveComponent b"}));
}

TEST_F(GameObjectTest, TheDestructionMarkOutlastsDeactivation)
{
    GameObject* go = MakeGameObject("Doomed", true);
    TestComponent* a = AddTestComponent(*go, "a");
    a->supportedMessages = 4;
    go->SetSupportedMessagesDirty();
    go->WillDestroyGameObject();
    EXPECT_TRUE(go->IsDestroying());
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(go->GetSupportedMessages(), 0u);
    go->Deactivate(kDeactivateGameObjectDestruction);
    EXPECT_TRUE(go->IsDestroying());

    LogCapture log;
    log.Expect(LogType_Error, "GameObjects can not be made active when they are being destroyed.");
    go->Activate();
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"a awake 8", "a messages 4", "a will destroy", "a deactivate 2"}));
}

TEST_F(GameObjectTest, ALayerOutside0To31IsRefused)
{
    struct Case
    {
        int layer;
        bool accepted;
    };
    GameObject* go = MakeGameObject("Hero", true);
    AddTestComponent(*go, "a");
    go->SetLayer(7);
    for (const Case& row : {Case{31, true}, Case{32, false}, Case{-1, false}, Case{0, true}})
    {
        g_ComponentEvents.clear();
        LogCapture log;
        if (!row.accepted)
            log.Expect(LogType_Error,
                       "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        const int before = go->GetLayer();
        go->SetLayer(row.layer);
        EXPECT_EQ(go->GetLayer(), row.accepted ? row.layer : before) << row.layer;
        EXPECT_EQ(g_ComponentEvents,
                  row.accepted ? std::vector<std::string>{"a OnLayersChanged"} : std::vector<std::string>())
            << row.layer;
    }
}

TEST_F(GameObjectTest, ActiveGameObjectsAreListedByTagInActivationOrder)
{
    GameObject* first = MakeGameObject("First", true);
    GameObject* second = MakeGameObject("Second", true);
    GameObject* hidden = MakeGameObject("Hidden", false);
    AddTestComponent(*first, "a");
    EXPECT_EQ(UntaggedList(), (std::vector<GameObject*>{first, second}));

    g_ComponentEvents.clear();
    first->SetTag(5);
    second->SetTag(5);
    hidden->SetTag(5);
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"a OnLayersChanged"});
    EXPECT_EQ(TaggedList(5), (std::vector<GameObject*>{first, second}));
    EXPECT_TRUE(UntaggedList().empty());

    hidden->Activate();
    first->SetTag(0);
    second->Deactivate(kDeactivateNormal);
    EXPECT_EQ(TaggedList(5), std::vector<GameObject*>{hidden});
    EXPECT_EQ(UntaggedList(), std::vector<GameObject*>{first});

    DestroySingleObject(hidden);
    EXPECT_TRUE(TaggedList(5).empty()) << "a destroyed game object leaves its list";
}

TEST_F(GameObjectTest, LoadingFromAFileForgetsTheActiveCache)
{
    GameObject* go = MakeGameObject("Loaded", false);
    go->MarkActiveRecursively(true);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_FALSE(go->IsActive()) << "the cache still says inactive";
    go->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(UntaggedList(), std::vector<GameObject*>{go});
}

TEST_F(GameObjectTest, CopyPropertiesCopiesLayerTagActivityAndName)
{
    GameObject* source = MakeGameObject("Source", true);
    source->SetLayer(3);
    source->SetTag(7);
    GameObject* copy = MakeGameObject("Copy", false);
    source->CopyProperties(*copy);
    EXPECT_EQ(copy->GetLayer(), 3);
    EXPECT_EQ(copy->GetTag(), 7u);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_TRUE(copy->IsActive()) << "recomputed after the copy";
}
} // namespace
