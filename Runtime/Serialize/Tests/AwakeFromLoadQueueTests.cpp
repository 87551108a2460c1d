#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// Stand-ins registered under the names of module classes the queue places, recording their awakes in
// g_ComponentEvents as TestComponent does.
class AwakeQueueCollider : public TestComponent
{
    OXLEN_DECLARE_OBJECT(AwakeQueueCollider, TestComponent)
public:
    AwakeQueueCollider(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class AwakeQueueMeshCollider : public AwakeQueueCollider
{
    OXLEN_DECLARE_OBJECT(AwakeQueueMeshCollider, AwakeQueueCollider)
public:
    AwakeQueueMeshCollider(MemLabelId label, ObjectCreationMode mode) : AwakeQueueCollider(label, mode) {}
};

class AwakeQueueCollider2D : public TestComponent
{
    OXLEN_DECLARE_OBJECT(AwakeQueueCollider2D, TestComponent)
public:
    AwakeQueueCollider2D(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class AwakeQueueCompositeCollider2D : public AwakeQueueCollider2D
{
    OXLEN_DECLARE_OBJECT(AwakeQueueCompositeCollider2D, AwakeQueueCollider2D)
public:
    AwakeQueueCompositeCollider2D(MemLabelId label, ObjectCreationMode mode) : AwakeQueueCollider2D(label, mode) {}
};

class AwakeQueueRigidbody : public TestComponent
{
    OXLEN_DECLARE_OBJECT(AwakeQueueRigidbody, TestComponent)
public:
    AwakeQueueRigidbody(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

// Registered under a name of its own: only the exact type has the rigid body's sub-queue.
class AwakeQueueRigidbodySubclass : public AwakeQueueRigidbody
{
    OXLEN_DECLARE_OBJECT(AwakeQueueRigidbodySubclass, AwakeQueueRigidbody)
public:
    AwakeQueueRigidbodySubclass(MemLabelId label, ObjectCreationMode mode) : AwakeQueueRigidbody(label, mode) {}
};

class AwakeQueueLight : public TestComponent
{
    OXLEN_DECLARE_OBJECT(AwakeQueueLight, TestComponent)
public:
    AwakeQueueLight(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

// A script component: its type hosts a managed object.
class AwakeQueueScript : public TestComponent
{
    OXLEN_DECLARE_OBJECT(AwakeQueueScript, TestComponent)
public:
    AwakeQueueScript(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}

    static const ConstVariantRef* RegisterAttributes(size_t& count)
    {
        static const ManagedObjectHostAttribute host{nullptr};
        static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
        count = 1;
        return attributes;
    }
};

// A second script type, which the tests give an execution order.
class AwakeQueueEarlyScript : public AwakeQueueScript
{
    OXLEN_DECLARE_OBJECT(AwakeQueueEarlyScript, AwakeQueueScript)
public:
    AwakeQueueEarlyScript(MemLabelId label, ObjectCreationMode mode) : AwakeQueueScript(label, mode) {}
};

class AwakeQueueAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(AwakeQueueAsset, NamedObject)
public:
    AwakeQueueAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        g_ComponentEvents.push_back(label + " awake " + std::to_string(mode));
    }

    std::string label;
};

#define AWAKE_QUEUE_ASSET(ClassName, BaseName)                                                                         \
    class ClassName : public BaseName                                                                                  \
    {                                                                                                                  \
        OXLEN_DECLARE_OBJECT(ClassName, BaseName)                                                                      \
    public:                                                                                                            \
        ClassName(MemLabelId label, ObjectCreationMode mode) : BaseName(label, mode) {}                                \
    };
AWAKE_QUEUE_ASSET(AwakeQueueTexture, AwakeQueueAsset)
AWAKE_QUEUE_ASSET(AwakeQueueTexture2D, AwakeQueueTexture)
AWAKE_QUEUE_ASSET(AwakeQueueMesh, AwakeQueueAsset)
AWAKE_QUEUE_ASSET(AwakeQueueShader, AwakeQueueAsset)
AWAKE_QUEUE_ASSET(AwakeQueueMaterial, AwakeQueueAsset)
#undef AWAKE_QUEUE_ASSET

// Its awake runs the hook; the tests place it in the sub-queue they examine.
class AwakeQueueProbe : public Object
{
    OXLEN_DECLARE_OBJECT(AwakeQueueProbe, Object)
public:
    AwakeQueueProbe(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode) override { onAwake(); }

    std::function<void()> onAwake;
};

OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueCollider, "Collider", "", 90101);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueMeshCollider, "MeshCollider", "", 90102);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueCollider2D, "Collider2D", "", 90103);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueCompositeCollider2D, "CompositeCollider2D", "", 90104);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueRigidbody, "Rigidbody", "", 90105);
OXLEN_IMPLEMENT_OBJECT(AwakeQueueRigidbodySubclass, 90106);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueLight, "Light", "", 90107);
OXLEN_IMPLEMENT_OBJECT(AwakeQueueScript, 90108);
OXLEN_IMPLEMENT_OBJECT(AwakeQueueEarlyScript, 90109);
OXLEN_IMPLEMENT_OBJECT(AwakeQueueAsset, 90110);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueTexture, "Texture", "", 90111);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueTexture2D, "Texture2D", "", 90112);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueMesh, "Mesh", "", 90113);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueShader, "Shader", "", 90114);
OXLEN_IMPLEMENT_OBJECT_AS(AwakeQueueMaterial, "Material", "", 90115);
OXLEN_IMPLEMENT_OBJECT(AwakeQueueProbe, 90116);

namespace
{
class AwakeFromLoadQueueTest : public CoreClassesTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterOxlenClass<AwakeQueueCollider>("Test");
        RegisterOxlenClass<AwakeQueueMeshCollider>("Test");
        RegisterOxlenClass<AwakeQueueCollider2D>("Test");
        RegisterOxlenClass<AwakeQueueCompositeCollider2D>("Test");
        RegisterOxlenClass<AwakeQueueRigidbody>("Test");
        RegisterOxlenClass<AwakeQueueRigidbodySubclass>("Test");
        RegisterOxlenClass<AwakeQueueLight>("Test");
        RegisterOxlenClass<AwakeQueueScript>("Test");
        RegisterOxlenClass<AwakeQueueEarlyScript>("Test");
        RegisterOxlenClass<AwakeQueueAsset>("Test");
        RegisterOxlenClass<AwakeQueueTexture>("Test");
        RegisterOxlenClass<AwakeQueueTexture2D>("Test");
        RegisterOxlenClass<AwakeQueueMesh>("Test");
        RegisterOxlenClass<AwakeQueueShader>("Test");
        RegisterOxlenClass<AwakeQueueMaterial>("Test");
        RegisterOxlenClass<AwakeQueueProbe>("Test");
    }

    template <typename T>
    T* MakeLabelled(const char* label)
    {
        T* object = Make<T>();
        object->label = label;
        return object;
    }

    // A probe in the sub-queue, running the hook when it awakes.
    AwakeQueueProbe* MakeProbe(int queueIndex, std::function<void()> onAwake)
    {
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueProbe>(), queueIndex, 0);
        AwakeQueueProbe* probe = Make<AwakeQueueProbe>();
        probe->onAwake = std::move(onAwake);
        return probe;
    }

    // The sub-queue whose items hold the object, checking the item's fields; -1 when none does.
    static int QueueOf(const AwakeFromLoadQueue& queue, const Object& object)
    {
        for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; ++i)
        {
            for (const AwakeFromLoadQueue::Item& item : queue.GetItems(i))
            {
                if (item.object != &object)
                    continue;
                EXPECT_EQ(item.instanceID, object.GetInstanceID());
                EXPECT_EQ(item.type, object.GetType());
                return i;
            }
        }
        return -1;
    }

    static void Add(AwakeFromLoadQueue& queue, std::initializer_list<Object*> objects)
    {
        for (Object* object : objects)
            queue.Add(*object, nullptr, false, kDidLoadFromDisk);
    }
};

TEST_F(AwakeFromLoadQueueTest, EachObjectGoesToTheSubQueueOfItsType)
{
    struct Case
    {
        Object* object;
        int queue;
    };
    const Case cases[] = {
        {Make<PlayerSettings>(), 0},
        {Make<GameObject>(), 1},
        {Make<Transform>(), 2},
        {Make<UI::RectTransform>(), 2},
        {Make<AwakeQueueTexture2D>(), 3},
        {Make<AwakeQueueShader>(), 4},
        {Make<AwakeQueueMaterial>(), 5},
        {Make<AwakeQueueMesh>(), 7},
        {Make<TestNamedAsset>(), 7},
        {Make<AwakeQueueRigidbody>(), 11},
        {Make<AwakeQueueCompositeCollider2D>(), 12},
        {Make<AwakeQueueCollider2D>(), 13},
        {Make<AwakeQueueMeshCollider>(), 13},
        {Make<AwakeQueueLight>(), 17},
        {Make<AwakeQueueRigidbodySubclass>(), 17},
        {Make<TestComponent>(), 17},
        {Make<AwakeQueueScript>(), 21},
    };
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (const Case& c : cases)
        queue.Add(*c.object, nullptr, false, kDidLoadFromDisk);
    for (const Case& c : cases)
        EXPECT_EQ(QueueOf(queue, *c.object), c.queue) << c.object->GetType()->GetName();

    queue.Clear();
    for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; ++i)
        EXPECT_TRUE(queue.GetItems(i).empty());
}

TEST_F(AwakeFromLoadQueueTest, AQueueRegisteredForATypeComesBeforeTheTypeRules)
{
    GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<TestComponent>(), 3, 0);
    GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<Transform>(), 20, 0);
    EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(TypeOf<TestComponent>(), *Make<TestComponent>()), 3);
    EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(TypeOf<Transform>(), *Make<Transform>()), 20);
    // Derived types are not covered by the registration.
    EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(TypeOf<TestOtherComponent>(), *Make<TestOtherComponent>()), 17);
    EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(TypeOf<UI::RectTransform>(), *Make<UI::RectTransform>()), 2);
}

TEST_F(AwakeFromLoadQueueTest, ThePersistentManagerAwakesEachSubQueueInAscendingIdOrder)
{
    // Run-time ids descend: the object made last has the smallest id.
    TestComponent* c = MakeLabelled<TestComponent>("c");
    TestComponent* b = MakeLabelled<TestComponent>("b");
    TestComponent* a = MakeLabelled<TestComponent>("a");
    AwakeQueueAsset* mesh = MakeLabelled<AwakeQueueMesh>("mesh");
    AwakeQueueAsset* texture = MakeLabelled<AwakeQueueTexture>("texture");
    AwakeQueueCollider* collider = MakeLabelled<AwakeQueueCollider>("collider");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Add(queue, {b, collider, c, mesh, a, texture});

    queue.PersistentManagerAwakeFromLoad(17, kDidLoadFromDisk, false);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"a awake 3", "b awake 3", "c awake 3"}));

    g_ComponentEvents.clear();
    queue.PersistentManagerAwakeFromLoad(nullptr, false);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"texture awake 3", "mesh awake 3", "collider awake 3",
                                                           "a awake 3", "b awake 3", "c awake 3"}));
}

TEST_F(AwakeFromLoadQueueTest, ActivationAwakesInTheOrderAddedAndScriptsByExecutionOrder)
{
    TestComponent* first = MakeLabelled<TestComponent>("first");
    TestComponent* second = MakeLabelled<TestComponent>("second");
    AwakeQueueScript* older = MakeLabelled<AwakeQueueScript>("older");
    AwakeQueueScript* newer = MakeLabelled<AwakeQueueScript>("newer");
    AwakeQueueScript* early = MakeLabelled<AwakeQueueEarlyScript>("early");
    AwakeQueueCollider* collider = MakeLabelled<AwakeQueueCollider>("collider");
    GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueEarlyScript>(), 21, -100);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Add(queue, {older, first, early, newer, second, collider});

    queue.AwakeFromLoadAllQueues(kActivateAwakeFromLoad, false);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"collider awake 8", "first awake 8", "second awake 8",
                                                           "early awake 8", "older awake 8", "newer awake 8"}));
    // Among equal orders the larger id (the older object here) comes first.
    ASSERT_GT(older->GetInstanceID(), newer->GetInstanceID());
}

TEST_F(AwakeFromLoadQueueTest, AnObjectDestroyedByAnEarlierAwakeIsSkipped)
{
    for (bool persistentManagerWay : {false, true})
    {
        SCOPED_TRACE(persistentManagerWay ? "persistent manager" : "activation");
        g_ComponentEvents.clear();
        TestComponent* victim = MakeLabelled<TestComponent>("victim");
        AwakeQueueCollider* killer = MakeLabelled<AwakeQueueCollider>("killer");
        killer->onAwake = [victim] { DestroySingleObject(victim); };
        AwakeFromLoadQueue queue(kMemTempAlloc);
        Add(queue, {victim, killer});
        if (persistentManagerWay)
            queue.PersistentManagerAwakeFromLoad(nullptr, false);
        else
            queue.AwakeFromLoadAllQueues(kActivateAwakeFromLoad, false);
        EXPECT_EQ(g_ComponentEvents.size(), 1u);
        EXPECT_EQ(g_ComponentEvents[0].substr(0, 12), "killer awake");
    }
}

TEST_F(AwakeFromLoadQueueTest, GameObjectsAwakeWithSendMessageRefused)
{
    GameObject* gameObject = MakeGameObject("Loaded", true);
    AddTestComponent(*gameObject, "receiver");
    struct Seen
    {
        int queue;
        ExecutionRestrictions restrictions;
    };
    std::vector<Seen> seen;
    const ExecutionRestrictions outside = SetExecutionRestrictions(kRestrictCameraRender);
    for (int queueIndex : {0, 1, 17})
    {
        AwakeQueueProbe* probe = MakeProbe(queueIndex,
                                           [&seen, queueIndex, gameObject]
                                           {
                                               seen.push_back(Seen{queueIndex, GetExecutionRestrictions()});
                                               gameObject->SetLayer(3);
                                           });
        AwakeFromLoadQueue queue(kMemTempAlloc);
        Add(queue, {probe});
        LogCapture log;
        if (queueIndex == 1)
            log.Expect(LogType_Warning, "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate "
                                        "(Loaded: OnLayersChanged)");
        queue.PersistentManagerAwakeFromLoad(queueIndex, kDidLoadFromDisk, false);
        EXPECT_EQ(log.Count(LogType_Warning), queueIndex == 1 ? 1u : 0u) << queueIndex;
        EXPECT_EQ(GetExecutionRestrictions(), kRestrictCameraRender) << queueIndex;
    }
    SetExecutionRestrictions(outside);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].restrictions, kRestrictCameraRender);
    EXPECT_EQ(seen[1].restrictions, ExecutionRestrictions(kRestrictCameraRender | kRestrictSendMessage));
    EXPECT_EQ(seen[2].restrictions, kRestrictCameraRender);
}

TEST_F(AwakeFromLoadQueueTest, LoadedGameObjectsComputeTheirActivityAfreshBeforeAnyAwakes)
{
    for (AwakeFromLoadMode mode : {kDidLoadFromDisk, kDefaultAwakeFromLoad})
    {
        SCOPED_TRACE(mode);
        GameObject* gameObject = MakeGameObject("Loaded", true);
        // The flag changes behind the cache's back, as reading the game object's fields does.
        gameObject->MarkActiveRecursively(false);
        bool activeDuringAwake = true;
        AwakeQueueProbe* probe =
            MakeProbe(1, [&activeDuringAwake, gameObject] { activeDuringAwake = gameObject->IsActive(); });
        ASSERT_LT(probe->GetInstanceID(), gameObject->GetInstanceID());
        AwakeFromLoadQueue queue(kMemTempAlloc);
        Add(queue, {gameObject, probe});
        queue.PersistentManagerAwakeFromLoad(1, mode, false);
        // Only a load from disk forgets the cache ahead of the awakes.
        EXPECT_EQ(activeDuringAwake, mode != kDidLoadFromDisk);
    }
}

// The persistent manager's lookup: an object the registry does not hold is read through the hook.
Object* s_ImmediateObject = nullptr;
Object* ReadImmediateObject(int32_t instanceID, void*)
{
    return s_ImmediateObject != nullptr && s_ImmediateObject->GetInstanceID() == instanceID ? s_ImmediateObject
                                                                                            : nullptr;
}

TEST_F(AwakeFromLoadQueueTest, LoadedObjectsAreRegisteredTogetherAndFoundThroughThePersistentManager)
{
    Object* loaded[2];
    const int32_t ids[2] = {4, 2};
    for (int i = 0; i < 2; ++i)
    {
        loaded[i] =
            Object::Produce(TypeOf<Object>(), TypeOf<AwakeQueueMesh>(), ids[i], kMemBaseObject, kCreateOffMainThread);
        ASSERT_NE(loaded[i], nullptr);
        static_cast<AwakeQueueAsset*>(loaded[i])->label = std::to_string(ids[i]);
        EXPECT_EQ(Object::IDToPointer(ids[i]), nullptr);
    }
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Add(queue, {loaded[0], loaded[1]});

    // Not registered yet: the persistent manager supplies the object.
    s_ImmediateObject = loaded[0];
    SetLoadObjectImmediateCallback(&ReadImmediateObject, nullptr);
    queue.PersistentManagerAwakeFromLoad(7, kDidLoadFromDisk, false);
    SetLoadObjectImmediateCallback(nullptr, nullptr);
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"4 awake 3"});

    queue.RegisterObjectInstanceIDs();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Object::IDToPointer(ids[i]), loaded[i]);
    g_ComponentEvents.clear();
    queue.PersistentManagerAwakeFromLoad(7, kDidLoadFromDisk, false);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"2 awake 3", "4 awake 3"}));
    for (Object* object : loaded)
        DestroySingleObject(object);
}

TEST_F(AwakeFromLoadQueueTest, TransformsWithoutStorageGetTheirHierarchiesBuilt)
{
    Transform* queued = Make<Transform>();
    Transform* notQueued = Make<Transform>();
    for (Transform* transform : {queued, notQueued})
    {
        transform->Reset();
        ASSERT_FALSE(transform->HasHierarchy());
    }
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Add(queue, {queued, Make<TestComponent>()});
    queue.EnsureTransformHierarchiesExist();
    EXPECT_TRUE(queued->HasHierarchy());
    EXPECT_FALSE(notQueued->HasHierarchy());
    EXPECT_EQ(queued->GetHierarchyCount(), 1u);
}

// Finds a static marker by name.
profiling::Marker* FindStaticMarker(const char* name)
{
    for (profiling::Marker* marker = profiling::Marker::GetStaticMarkerListHead(); marker != nullptr;
         marker = static_cast<profiling::Marker*>(marker->link))
    {
        if (std::strcmp(marker->name, name) == 0)
            return marker;
    }
    return nullptr;
}

TEST_F(AwakeFromLoadQueueTest, EachAwakeOfThePersistentManagerIsOneLoadingSample)
{
    profiling::Marker* marker = FindStaticMarker("Loading.AwakeFromLoad");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->categoryId, profiling::kProfilerCategoryLoading);
    MarkerEventRecorder recorder(*marker);
    TestComponent* a = MakeLabelled<TestComponent>("a");
    TestComponent* b = MakeLabelled<TestComponent>("b");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Add(queue, {a, b});
    queue.PersistentManagerAwakeFromLoad(17, kDidLoadFromDisk, false);
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*a, kDidLoadFromDisk);

    std::vector<uint16_t> types;
    for (const MarkerEventRecorder::Event& event : recorder.events)
        types.push_back(event.type);
    const uint16_t begin = kOxlenProfilerMarkerEventTypeBegin;
    const uint16_t end = kOxlenProfilerMarkerEventTypeEnd;
    EXPECT_EQ(types, (std::vector<uint16_t>{begin, end, begin, end, begin, end}));
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"b awake 3", "a awake 3", "a awake 3"}));
}
} // namespace
