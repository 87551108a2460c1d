#include <string>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<std::string> AddedClassNames(const dynamic_array<Oxlen::Component*>& added)
{
    std::vector<std::string> names;
    for (const Oxlen::Component* component : added)
        names.push_back(component != nullptr ? component->GetType()->GetName() : "null");
    return names;
}
} // namespace

using ComponentRequirementsTest = GameObjectUtilityTest;

TEST_F(ComponentRequirementsTest, RowsReachDerivedClassesAndMultipleInclusionIsExact)
{
    EXPECT_EQ(FindRequiredComponentsForComponent(TypeOf<TestJoint>()).count(TypeOf<TestRigidbody>()), 1u);
    EXPECT_TRUE(FindRequiredComponentsForComponent(TypeOf<TestComponent>()).empty());
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(TypeOf<TestBoxCollider>()));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(TypeOf<TestComponent>()));
}

TEST_F(GameObjectUtilityTest, AddingAComponentAddsItsRequirementsFirst)
{
    GameObject* go = MakeBare("Go");
    dynamic_array<Oxlen::Component*> added(kMemTempAlloc);
    core::string error;
    Oxlen::Component* joint = AddComponent(*go, TypeOf<TestJoint>(), &error, &added);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), TypeOf<TestJoint>());
    EXPECT_EQ(AddedClassNames(added), (std::vector<std::string>{"Transform", "TestRigidbody", "TestJoint"}));
    EXPECT_EQ(go->GetTransform(), go->GetComponentPtrAtIndex(0));
    EXPECT_TRUE(error.empty());
}

TEST_F(GameObjectUtilityTest, RefusalsComeBackAsTextAndAddNothing)
{
    struct Case
    {
        const char* setUp;
        const char* added;
        const char* message;
    };
    const Case cases[] = {
        {"Transform", "Transform",
         "Can't add component 'Transform' to Go because such a component is already added to the game object!"},
        {"TestRigidbody", "TestRigidbody2D",
         "Can't add component 'TestRigidbody2D' to Go because it conflicts with the existing 'TestRigidbody' derived "
         "component!"},
        {nullptr, "TestAudioBase",
         "Cannot add component of type 'TestAudioBase' because it is abstract. Add component of type that is derived "
         "from 'TestAudioBase' instead."},
        {nullptr, "TestAudioFilter",
         "Adding component failed. Add required component of type 'TestAudioSourceA' or 'TestAudioSourceB' to the game "
         "object 'Go' first."},
        {nullptr, "NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {nullptr, "TagManager", "Can't add component because 'TagManager' is not derived from Component."},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.added);
        GameObject* go = MakeBare("Go");
        if (entry.setUp != nullptr)
        {
            ASSERT_NE(AddComponent(*go, entry.setUp, nullptr), nullptr);
        }
        const int before = go->GetComponentCount();
        core::string error;
        EXPECT_EQ(AddComponent(*go, entry.added, &error), nullptr);
        EXPECT_EQ(std::string(error.c_str()), entry.message);
        EXPECT_EQ(go->GetComponentCount(), before);
    }
}

TEST_F(GameObjectUtilityTest, MultipleInclusionClassesAndTheEnginePrefixAreAccepted)
{
    GameObject* go = MakeBare("Go");
    EXPECT_NE(AddComponent(*go, "OxlenEngine.BoxCollider", nullptr), nullptr);
    EXPECT_NE(AddComponent(*go, "BoxCollider", nullptr), nullptr);
    EXPECT_EQ(CountDerivedComponents(*go, TypeOf<TestBoxCollider>()), 2);
    EXPECT_FALSE(CanAddComponent(*MakeNode("Node"), TypeOf<Transform>()));
}

TEST_F(GameObjectUtilityTest, AddComponentsLogsEachFailureAndGoesOn)
{
    GameObject* go = MakeBare("Go");
    LogCapture log;
    log.Expect(LogType_Error, "Can't add component because class 'Missing' doesn't exist!");
    AddComponents(*go, "Missing", "TestComponent", nullptr);
    EXPECT_NE(go->QueryComponentByType(TypeOf<TestComponent>()), nullptr);
}

TEST_F(GameObjectUtilityTest, AddingToAGameObjectSendsDidAddComponentAndAwakensForCreation)
{
    GameObject* go = MakeBare("Go");
    g_ComponentEvents.clear();
    auto* component = static_cast<TestComponent*>(AddComponent(*go, TypeOf<TestComponent>(), nullptr));
    ASSERT_NE(component, nullptr);
    // Once by the game object (active: 8), once for the creation from code (4).
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{" awake 8", " awake 4"}));
}

TEST_F(GameObjectUtilityTest, RemovalChecksNameTheDependants)
{
    GameObject* go = MakeBare("Go");
    AddComponent(*go, TypeOf<TestJoint>(), nullptr);
    auto* body = go->QueryComponentByType(TypeOf<TestRigidbody>());
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(std::string(error.c_str()), "Can't remove TestRigidbody because TestJoint depends on it");
    EXPECT_FALSE(CanRemoveComponent(*go->GetTransform(), &error));
    EXPECT_EQ(std::string(error.c_str()),
              "Can't destroy Transform component of 'Go'. If you want to destroy the game object, please call "
              "'Destroy' on the game object instead. Destroying the transform component is not allowed.");

    GameObject* audio = MakeBare("Audio");
    Oxlen::Component* first = AddComponent(*audio, TypeOf<TestAudioSourceA>(), nullptr);
    Oxlen::Component* second = AddComponent(*audio, TypeOf<TestAudioSourceA>(), nullptr);
    EXPECT_EQ(second, nullptr) << "not a multiple-inclusion class";
    AddComponent(*audio, TypeOf<TestAudioFilter>(), nullptr);
    EXPECT_FALSE(CanRemoveComponent(*first, &error));
    EXPECT_EQ(std::string(error.c_str()), "Can't remove TestAudioSourceA because TestAudioFilter depends on it");
}

TEST_F(GameObjectUtilityTest, HierarchyPathsAndDisplayStrings)
{
    GameObject* a = MakeNode("A");
    GameObject* b = MakeNode("B", a);
    GameObject* c = MakeNode("C", b);
    EXPECT_EQ(std::string(GetSceneHierarchyPath(c).c_str()), "A/B/C");
    EXPECT_EQ(std::string(GetSceneHierarchyPath(c->GetTransform()).c_str()), "A/B/C");
    EXPECT_EQ(std::string(GetSceneHierarchyPath(a).c_str()), "A");
    EXPECT_EQ(std::string(GetSceneHierarchyPath(MakeBare("Bare")).c_str()), "");
    EXPECT_EQ(std::string(GetSceneHierarchyPathDescriptive(b).c_str()), "Scene hierarchy path \"A/B\"");
    EXPECT_EQ(std::string(OxlenObjectToString(nullptr).c_str()), "null");
    EXPECT_EQ(std::string(OxlenObjectToString(a).c_str()), "A (OxlenEngine.GameObject)");
}

TEST_F(GameObjectUtilityTest, ComponentSearchesFollowTheHierarchy)
{
    GameObject* root = MakeNode("Root");
    GameObject* child = MakeNode("Child", root);
    Oxlen::Component* mark = AddComponent(*root, TypeOf<TestComponent>(), nullptr);
    Oxlen::Component* inner = AddComponent(*child, TypeOf<TestOtherComponent>(), nullptr);
    dynamic_array<Oxlen::Component*> found(kMemTempAlloc);
    GetComponentsInChildren(*root, false, TypeOf<TestComponent>(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], mark);
    EXPECT_EQ(found[1], inner);
    EXPECT_EQ(FindAncestorComponentImpl(*child, TypeOf<TestComponent>()), inner);
    EXPECT_EQ(FindAncestorComponentImpl(*child, TypeOf<TestOtherComponent>()), inner);
    EXPECT_EQ(GetTransformFromComponentOrGameObject(inner), child->GetTransform());
}

TEST_F(GameObjectUtilityTest, TagsFromText)
{
    SetManagerPtrInContext(2, Make<TagManager>());
    struct Case
    {
        const char* name;
        uint32_t tag;
        const char* error;
    };
    const Case cases[] = {
        {"Untagged", 0, nullptr},
        {"MainCamera", 5, nullptr},
        {"", 0xFFFFFFFFu, "Tag: tag name is null or empty."},
        {"Enemy", 0xFFFFFFFFu, "Tag: Enemy is not defined."},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        LogCapture log;
        if (entry.error != nullptr)
            log.Expect(LogType_Error, entry.error);
        EXPECT_EQ(ExtractTagErroringObject(entry.name, nullptr), entry.tag);
    }
    SetManagerPtrInContext(2, nullptr);
}

TEST_F(GameObjectUtilityTest, FindingByTagTakesActiveGameObjectsInLinkOrder)
{
    GameObject* first = MakeBare("First");
    GameObject* inactive = MakeBare("Inactive");
    GameObject* second = MakeBare("Second");
    MakeBare("Untagged");
    for (GameObject* go : {first, inactive, second})
        go->SetTag(5);
    inactive->SetSelfActive(false);
    EXPECT_EQ(FindGameObjectWithTag(5), first);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(5, found);
    EXPECT_EQ(std::vector<GameObject*>(found.begin(), found.end()), (std::vector<GameObject*>{first, second}));
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(7), nullptr);
}

TEST_F(GameObjectUtilityTest, AMessageToEveryoneReachesActiveGameObjectsThatStillExist)
{
    GameObject* doomed = MakeBare("Doomed");
    AddTestComponent(*doomed, "doomed");
    auto* killer = AddTestComponent(*MakeBare("Killer"), "killer");
    AddTestComponent(*MakeBare("Idle"), "idle")->GetGameObject().SetSelfActive(false);
    killer->onMessage = [&]
    {
        if (Object::IDToPointer(doomed->GetInstanceID()) != nullptr)
            DestroyObjectHighLevel(doomed);
    };
    g_ComponentEvents.clear();
    SendMessageToEveryone(kTestComponentMessage, MessageData());
    killer->onMessage = nullptr;
    std::vector<std::string> received;
    for (const std::string& event : g_ComponentEvents)
    {
        if (event.find("TestComponentMessage") != std::string::npos)
            received.push_back(event);
    }
    // Whether the doomed one came first depends on the registry's order; after the killer, never.
    const std::vector<std::string> killerOnly{"killer TestComponentMessage"};
    const std::vector<std::string> both{"doomed TestComponentMessage", "killer TestComponentMessage"};
    EXPECT_TRUE(received == killerOnly || received == both) << received.size();
}
