#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Profiler/Marker.h"

namespace
{
typedef std::vector<std::string> Events;

// The behaviours of one pass scenario, on one active game object, by label.
struct PassScene
{
    GameObject* gameObject;
    std::map<std::string, TestBehaviour*> behaviours;
    std::function<TestBehaviour*(const char* label, int executionOrder)> add;

    TestBehaviour& operator[](const std::string& label) { return *behaviours.at(label); }
    void Reenable(const std::string& label)
    {
        (*this)[label].SetEnabled(false);
        (*this)[label].SetEnabled(true);
    }
    // Removed from its game object without being deactivated, then destroyed.
    void Destroy(const std::string& label)
    {
        TestBehaviour* behaviour = behaviours.at(label);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(behaviour));
        DestroySingleObject(behaviour);
    }
};

// The behaviours (label, execution order) are added in this order; the actor runs the action in
// its first Update; each pass lists what it recorded.
struct PassCase
{
    const char* name;
    std::vector<std::pair<const char*, int>> behaviours;
    const char* actor;
    std::function<void(PassScene&)> action;
    Events firstPass;
    Events secondPass;
};

// Listens to one static marker's samples for its lifetime, recording "begin <name>" and
// "end <name>" among the behaviours' events.
class MarkerSampleListener
{
public:
    explicit MarkerSampleListener(const char* name) : m_Marker(Find(name))
    {
        m_Node.function = &MarkerSampleListener::OnEvent;
        m_Node.userData = nullptr;
        m_Node.next.store(m_Marker.callbacks.load());
        m_Marker.callbacks.store(&m_Node);
    }
    ~MarkerSampleListener() { m_Marker.callbacks.store(m_Node.next.load()); }
    MarkerSampleListener(const MarkerSampleListener&) = delete;
    MarkerSampleListener& operator=(const MarkerSampleListener&) = delete;

private:
    static profiling::Marker& Find(const char* name)
    {
        profiling::Marker* marker = profiling::Marker::GetStaticMarkerListHead();
        while (std::strcmp(marker->name, name) != 0)
            marker = static_cast<profiling::Marker*>(marker->link);
        return *marker;
    }
    static void OnEvent(const profiling::Marker* marker, uint16_t type, uint16_t, const ProfilerMarkerData*, void*)
    {
        g_BehaviourEvents.push_back((type == kOxlenProfilerMarkerEventTypeBegin ? "begin " : "end ") +
                                    std::string(marker->name));
    }

    profiling::Marker& m_Marker;
    profiling::Marker::Callback m_Node;
};

class BehaviourManagerTest : public GameCodeTest
{
};

TEST_F(BehaviourManagerTest, APassCallsByExecutionOrderAndSurvivesChangesMadeDuringIt)
{
    const PassCase cases[] = {
        {"an empty manager calls nothing", {}, nullptr, nullptr, {}, {}},
        {"orders ascend, ties keep registration order",
         {{"a", 5}, {"b", -1}, {"c", -100}, {"d", 0}, {"e", 0}},
         nullptr,
         nullptr,
         {"c Update", "b Update", "d Update", "e Update", "a Update"},
         {"c Update", "b Update", "d Update", "e Update", "a Update"}},
        {"a behaviour disabled before its turn is not called",
         {{"a", 0}, {"b", 0}, {"c", 0}},
         "a",
         [](PassScene& scene) { scene["b"].SetEnabled(false); },
         {"a Update", "b remove", "c Update"},
         {"a Update", "c Update"}},
        {"a behaviour disabling itself lets the pass go on",
         {{"a", 0}, {"b", 0}},
         "a",
         [](PassScene& scene) { scene["a"].SetEnabled(false); },
         {"a Update", "a remove", "b Update"},
         {"b Update"}},
        {"a behaviour disabled after its turn was called",
         {{"a", 0}, {"b", 0}},
         "b",
         [](PassScene& scene) { scene["a"].SetEnabled(false); },
         {"a Update", "b Update", "a remove"},
         {"b Update"}},
        {"behaviours enabled during a pass wait for the next, whatever their order",
         {{"a", 0}, {"b", 0}},
         "a",
         [](PassScene& scene)
         {
             scene.add("later", 10);
             scene.add("same", 0);
             scene.add("earlier", -10);
         },
         {"a Update", "later add", "same add", "earlier add", "b Update"},
         {"earlier Update", "a Update", "b Update", "same Update", "later Update"}},
        {"a behaviour disabled and enabled again is called next pass, last of its order",
         {{"a", 0}, {"b", 0}, {"c", 0}},
         "a",
         [](PassScene& scene) { scene.Reenable("b"); },
         {"a Update", "b remove", "b add", "c Update"},
         {"a Update", "c Update", "b Update"}},
        {"a behaviour moved to a later order is not called again in the pass",
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 5}},
         "a",
         [](PassScene& scene)
         {
             scene["b"].executionOrder = 10;
             scene.Reenable("b");
         },
         {"a Update", "b remove", "b add", "c Update", "d Update"},
         {"a Update", "c Update", "d Update", "b Update"}},
        {"a behaviour destroyed before its turn is not called",
         {{"a", 0}, {"b", 0}, {"c", 0}},
         "a",
         [](PassScene& scene) { scene.Destroy("b"); },
         {"a Update", "b remove", "c Update"},
         {"a Update", "c Update"}},
        {"a behaviour destroying itself lets the pass go on",
         {{"a", 0}, {"b", 0}},
         "a",
         [](PassScene& scene) { scene.Destroy("a"); },
         {"a Update", "a remove", "b Update"},
         {"b Update"}},
        {"deactivating the game object removes every behaviour on it",
         {{"a", 0}, {"b", 0}, {"c", 1}},
         "b",
         [](PassScene& scene) { scene.gameObject->Deactivate(kDeactivateNormal); },
         {"a Update", "b Update", "a remove", "b remove", "c remove"},
         {}},
    };
    for (const PassCase& row : cases)
    {
        PassScene scene{MakeGameObject(row.name, true), {}, nullptr};
        scene.add = [this, &scene](const char* label, int executionOrder)
        { return scene.behaviours[label] = AddTestBehaviour(*scene.gameObject, label, executionOrder); };
        for (const auto& [label, executionOrder] : row.behaviours)
            scene.add(label, executionOrder);
        bool acted = false;
        if (row.actor != nullptr)
            scene[row.actor].onUpdate = [&]
            {
                if (!std::exchange(acted, true))
                    row.action(scene);
            };
        EXPECT_EQ(RunPass(GetBehaviourManager()), row.firstPass) << row.name;
        EXPECT_EQ(RunPass(GetBehaviourManager()), row.secondPass) << row.name;
        // The next scenario's passes must not see this one's behaviours.
        scene.gameObject->Deactivate(kDeactivateNormal);
    }
}

TEST_F(BehaviourManagerTest, ABehaviourEnabledDuringUpdateIsLateUpdatedInTheSameFrameAndUpdatedInTheNext)
{
    GameObject* go = MakeGameObject("Frame", true);
    TestBehaviour* a = AddTestBehaviour(*go, "a", 0, TestBehaviour::kJoinsAll);
    TestBehaviour* b = AddTestBehaviour(*go, "b", 0, TestBehaviour::kJoinsAll, false);
    a->onUpdate = [b] { b->SetEnabled(true); };
    const auto runFrame = []
    {
        Events frame;
        for (BaseBehaviourManager* manager : std::initializer_list<BaseBehaviourManager*>{
                 &GetFixedBehaviourManager(), &GetBehaviourManager(), &GetLateBehaviourManager()})
        {
            const Events pass = RunPass(*manager);
            frame.insert(frame.end(), pass.begin(), pass.end());
        }
        return frame;
    };
    EXPECT_EQ(runFrame(), (Events{"a FixedUpdate", "a Update", "b add", "a LateUpdate", "b LateUpdate"}));
    a->onUpdate = nullptr;
    EXPECT_EQ(runFrame(),
              (Events{"a FixedUpdate", "b FixedUpdate", "a Update", "b Update", "a LateUpdate", "b LateUpdate"}));
}

TEST_F(BehaviourManagerTest, EachPassIsOneSampleOfItsManagersMarker)
{
    struct Case
    {
        BaseBehaviourManager& manager;
        const char* marker;
        const char* call;
    };
    GameObject* go = MakeGameObject("Sampled", true);
    AddTestBehaviour(*go, "a", 0, TestBehaviour::kJoinsAll);
    for (const Case& row : {Case{GetBehaviourManager(), "BehaviourUpdate", "a Update"},
                            Case{GetFixedBehaviourManager(), "FixedBehaviourUpdate", "a FixedUpdate"},
                            Case{GetLateBehaviourManager(), "LateBehaviourUpdate", "a LateUpdate"}})
    {
        MarkerSampleListener listener(row.marker);
        EXPECT_EQ(RunPass(row.manager),
                  (Events{std::string("begin ") + row.marker, row.call, std::string("end ") + row.marker}));
    }
}

TEST_F(BehaviourManagerTest, AManagerThatGoesUnlinksTheBehavioursItStillHolds)
{
    ListNode<Behaviour> live;
    ListNode<Behaviour> pending;
    {
        BehaviourManager manager;
        manager.AddBehaviour(live, 3);
        manager.IntegrateLists();
        manager.AddBehaviour(pending, -2);
    }
    EXPECT_FALSE(live.IsInList());
    EXPECT_FALSE(pending.IsInList()) << "removing them later touches no freed list";
}
} // namespace
