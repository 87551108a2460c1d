// Reading objects through the persistent manager: whole files and lists of objects on the loading
// thread, integration on the main thread all at once or time-sliced, preallocated id ranges,
// references across files, and the refusals.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
GameObject* LiveGameObject(const char* path, long long fileID)
{
    Object* object = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID));
    return object != nullptr && object->IsDerivedFrom<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
}

Oxlen::Component* LiveComponent(const char* path, long long fileID)
{
    Object* object = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID));
    return object != nullptr && object->IsDerivedFrom<Oxlen::Component>() ? static_cast<Oxlen::Component*>(object)
                                                                          : nullptr;
}

TEST_F(PersistentManagerTest, AWholeFileLoadsWithTheFileItRefersTo)
{
    ASSERT_EQ(Manager().LoadFileCompletely("main.assets"), 0);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    GameObject* main = LiveGameObject("main.assets", 1);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Main");
    EXPECT_TRUE(main->IsPersistent());
    ASSERT_EQ(main->GetComponentCount(), 2);
    // The cross-file reference preallocated shared.assets's game object, read before the batch ended
    // and integrated with it.
    Oxlen::Component* pointing = LiveComponent("main.assets", 3);
    GameObject* shared = LiveGameObject("shared.assets", 1);
    ASSERT_NE(pointing, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(pointing->GetGameObjectPtr(), shared);
    EXPECT_STREQ(shared->GetName(), "Shared");
    EXPECT_EQ(shared->GetLayer(), 4);
    // So did the component that game object lists.
    EXPECT_EQ(LiveComponent("shared.assets", 2)->GetGameObjectPtr(), shared);
    EXPECT_EQ(LiveComponent("main.assets", 2)->GetGameObjectPtr(), main);
}

TEST_F(PersistentManagerTest, FollowingAReferenceReadsTheObjectOnDemand)
{
    const int32_t id = Manager().GetInstanceIDFromPathAndFileID("shared.assets", 2);
    Object* component = InstanceIDToObject(id);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetInstanceID(), id);
    // The component's game object came with it.
    EXPECT_NE(LiveGameObject("shared.assets", 1), nullptr);
    EXPECT_EQ(InstanceIDToObject(id), component);
    // An id of no file object, and one of a missing object.
    EXPECT_EQ(ReadObjectFromPersistentManager(99999), nullptr);
    EXPECT_EQ(InstanceIDToObject(Manager().GetInstanceIDFromPathAndFileID("shared.assets", 77)), nullptr);
}

TEST_F(PersistentManagerTest, ObjectsCompletedByTheLoadingThreadAreTakenOverNotReadAgain)
{
    const int32_t id = Manager().GetInstanceIDFromPathAndFileID("shared.assets", 1);
    LoadProgress progress(nullptr, 1.0f, 1.0f);
    Manager().LoadObjectsThreaded(&id, 1, progress, true, PersistentManager::kLockFlagNone);
    Object* queued = Manager().GetPartiallyLoadedObject(id);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(InstanceIDToObject(id), queued);
    EXPECT_EQ(Object::IDToPointer(id), queued);
    EXPECT_EQ(Manager().GetFromActivationQueue(id, PersistentManager::kLockFlagNone), nullptr);
}

TEST_F(PersistentManagerTest, ListsSkipObjectsAliveQueuedOrUnmapped)
{
    const int32_t gameObject = Manager().GetInstanceIDFromPathAndFileID("main.assets", 1);
    const int32_t component = Manager().GetInstanceIDFromPathAndFileID("main.assets", 2);
    ASSERT_NE(InstanceIDToObject(component), nullptr);
    // The component is alive; 424242 is no file object.
    const int32_t ids[] = {component, 424242, gameObject};
    float written = -1.0f;
    LoadProgress progress(&written, 0.5f, 3.0f);
    int loaded = 0;
    progress.AddCallback([](Object&, void* count) { ++*static_cast<int*>(count); }, &loaded);
    Manager().LoadObjectsThreaded(ids, 3, progress, true, PersistentManager::kLockFlagNone);
    EXPECT_EQ(loaded, 0) << "the game object was loaded with its component";
    EXPECT_FLOAT_EQ(written, 0.5f);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);

    // A progress without items writes 1.
    LoadProgress empty(&written, 0.9f, 0.0f);
    empty.ItemProcessed();
    EXPECT_FLOAT_EQ(written, 1.0f);
}

TEST_F(PersistentManagerTest, ASceneTakesAPreallocatedRangeAndLeavesNoMapping)
{
    const int32_t before = Manager().GetInstanceIDFromPathAndFileID("shared.assets", 1);
    float written = 0.0f;
    LoadProgress progress(&written, 0.9f, 0.0f);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("scene.assets", nullptr, nullptr, -1,
                                                   PersistentManager::kLoadFlagPreallocateIDs, progress,
                                                   PersistentManager::kLockFlagNone),
              0);
    EXPECT_EQ(progress.totalItems, 400.0f);
    EXPECT_FLOAT_EQ(written, 0.9f);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 400u);
    // The range starts after the last id handed out: base = before + 2, local id n at base + 2n.
    const int32_t base = before + 2;
    Object* first = Manager().GetPartiallyLoadedObject(base + 2);
    Object* transform = Manager().GetPartiallyLoadedObject(base + 2 * 400);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(transform, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    EXPECT_TRUE(transform->IsDerivedFrom<Transform>());
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(base + 2, identifier));
    // The next id lies beyond the range.
    EXPECT_GT(Manager().GetInstanceIDFromPathAndFileID("shared.assets", 2), base + 800);

    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(base + 2 * 199));
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Object 100");
    EXPECT_EQ(static_cast<Transform*>(Object::IDToPointer(base + 2 * 200))->GetGameObjectPtr(), gameObject);
}

// Twice the largest local identifier past the largest instance id, or two identifiers equal in
// their low 32 bits: computed inline they would end the process or collide.
TEST_F(PersistentManagerTest, LocalIdentifiersThatDoNotFitARangeFailTheLoad)
{
    for (const char* name : {"wideid.assets", "lowbits.assets"})
    {
        SCOPED_TRACE(name);
        LogCapture log;
        log.Expect(LogType_Error, "do not fit in a range of instance ids; the file is not loaded.");
        LoadProgress progress(nullptr, 1.0f, 0.0f);
        EXPECT_EQ(Manager().LoadFileCompletelyThreaded(name, nullptr, nullptr, -1,
                                                       PersistentManager::kLoadFlagPreallocateIDs, progress,
                                                       PersistentManager::kLockFlagNone),
                  1);
        EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    }
    // The same files load with ordinary ids.
    EXPECT_EQ(Manager().LoadFileCompletely("lowbits.assets"), 0);
    EXPECT_STREQ(LiveGameObject("lowbits.assets", 4294967297)->GetName(), "Two to the 32 plus one");
    EXPECT_STREQ(LiveGameObject("lowbits.assets", 1)->GetName(), "One");
}

TEST_F(PersistentManagerTest, ExternalFilesOutsideTheDataFolderAreRefused)
{
    LogCapture log;
    log.Expect(LogType_Error, "refers to the file '../outside.assets', which lies outside the data folder");
    log.Expect(LogType_Error, "refers to the file '/tmp/absolute.assets', which lies outside the data folder");
    ASSERT_EQ(Manager().LoadFileCompletely("outside.assets"), 0);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(LiveComponent("outside.assets", 1)->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(LiveComponent("outside.assets", 2)->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(LiveComponent("outside.assets", 3)->GetGameObjectPtr(), LiveGameObject("shared.assets", 1));
    EXPECT_EQ(Manager().InsertPathNameInternal("../outside.assets", false), -1);
}

TEST_F(PersistentManagerTest, AMissingFileLoadsNothing)
{
    LogCapture log;
    log.Expect(LogType_Error, "File does not exist.");
    LoadProgress progress(nullptr, 1.0f, 0.0f);
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded("absent.assets", nullptr, nullptr, -1,
                                                   PersistentManager::kLoadFlagNone, progress,
                                                   PersistentManager::kLockFlagNone),
              1);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}

TEST_F(PersistentManagerTest, FollowingAReferenceWhileReadingIsRefused)
{
    const std::string path = WriteDataFile("reader.assets", "object 1 PersistentTestReader\n"
                                                            "  m_Target: {file: 0, id: 2}\n"
                                                            "object 2 PersistentTestReader\n"
                                                            "  m_Target: {file: 0, id: 0}\n");
    PersistentTestReader::dereferenceWhileReading = true;
    LogCapture log;
    log.Expect(LogType_Error, "Recursive Serialization is not supported. You can't dereference a PPtr while "
                              "loading. (Constructors of C# classes may not load objects either. See stacktrace.)");
    Object* reader = InstanceIDToObject(Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 1));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(PersistentTestReader::foundWhileReading, nullptr);
    EXPECT_EQ(static_cast<PersistentTestReader*>(reader)->m_Target.GetInstanceID(),
              Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 2));
}

TEST_F(PersistentManagerTest, ReloadingFromDiskNeedsAFileObject)
{
    GameObject* runtime = MakeGameObject("Runtime", false);
    {
        LogCapture log;
        log.Expect(LogType_Error, "Trying to reload asset from disk that is not stored on disk");
        EXPECT_FALSE(Manager().ReloadFromDisk(*runtime));
    }
    GameObject* shared =
        static_cast<GameObject*>(InstanceIDToObject(Manager().GetInstanceIDFromPathAndFileID("shared.assets", 1)));
    ASSERT_NE(shared, nullptr);
    shared->SetName("Changed");
    EXPECT_TRUE(Manager().ReloadFromDisk(*shared));
    EXPECT_STREQ(shared->GetName(), "Shared");
    Manager().DestroyFromFile(shared->GetInstanceID());
    LogCapture log;
    log.Expect(LogType_Error, "Trying to reload asset but can't find object on disk");
    EXPECT_FALSE(Manager().ReloadFromDisk(*shared));
}

TEST_F(PersistentManagerTest, TimeSlicedIntegrationStopsAtABusyQueueOrAnEmptyBudget)
{
    const int32_t id = Manager().GetInstanceIDFromPathAndFileID("shared.assets", 1);
    LoadProgress progress(nullptr, 1.0f, 1.0f);
    Manager().LoadObjectsThreaded(&id, 1, progress, true, PersistentManager::kLockFlagNone);
    TimeSliceAwakeFromLoadQueue queue;
    Manager().ExtractTimeSliceAwakeFromLoadQueue(queue, PersistentManager::kLockFlagNone);
    EXPECT_FALSE(queue.IntegrateTimeSliced(0));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // Another thread holds the activation queue: the slice ends without waiting.
    std::atomic<int> stage{0};
    Thread holder;
    ASSERT_TRUE(holder.Run(
        [](void* data) -> void*
        {
            std::atomic<int>& step = *static_cast<std::atomic<int>*>(data);
            GetPersistentManager().Lock(PersistentManager::kIntegrationMutexLock);
            step = 1;
            while (step.load() != 2)
                Thread::YieldProcessor();
            GetPersistentManager().Unlock(PersistentManager::kIntegrationMutexLock);
            return nullptr;
        },
        &stage, 0));
    while (stage.load() != 1)
        Thread::YieldProcessor();
    EXPECT_FALSE(queue.IntegrateTimeSliced(1000));
    stage = 2;
    holder.WaitForExit(false);

    EXPECT_TRUE(queue.IntegrateTimeSliced(1000));
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}

// The loading thread reads the files one after the other and hands each one's objects over; the
// main thread integrates them within small budgets meanwhile.
struct LoadingThreadWork
{
    TimeSliceAwakeFromLoadQueue queue;
    std::atomic<bool> done{false};
};

void* LoadFilesOnTheLoadingThread(void* data)
{
    LoadingThreadWork& work = *static_cast<LoadingThreadWork*>(data);
    PersistentManager& manager = GetPersistentManager();
    for (const char* path : {"shared.assets", "main.assets", "second.assets", "scene.assets"})
    {
        LoadProgress progress(nullptr, 0.9f, 0.0f);
        progress.AddCallback(&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &work.queue);
        const int flags =
            path[1] == 'c' ? PersistentManager::kLoadFlagPreallocateIDs : PersistentManager::kLoadFlagNone;
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, flags, progress,
                                           PersistentManager::kLockFlagNone);
        manager.ExtractTimeSliceAwakeFromLoadQueue(work.queue, PersistentManager::kLockFlagNone);
    }
    work.done = true;
    return nullptr;
}

TEST_F(PersistentManagerTest, TheLoadingThreadReadsWhileTheMainThreadIntegrates)
{
    LoadingThreadWork work;
    Thread loading;
    loading.SetName("Loading.PreloadManager");
    ASSERT_TRUE(loading.Run(&LoadFilesOnTheLoadingThread, &work, 0));
    while (!work.done.load())
    {
        work.queue.IntegrateTimeSliced(1);
        // Queries of the main thread meanwhile.
        Manager().GetFromActivationQueue(Manager().GetInstanceIDFromPathAndFileID("main.assets", 1),
                                         PersistentManager::kLockFlagNone);
    }
    loading.WaitForExit(false);
    while (!work.queue.IntegrateTimeSliced(1000))
    {
    }
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);

    for (long long fileID : {1, 2, 3})
        EXPECT_NE(Object::IDToPointer(Manager().GetInstanceIDFromPathAndFileID("main.assets", fileID)), nullptr);
    EXPECT_EQ(LiveComponent("second.assets", 5)->GetGameObjectPtr(), LiveGameObject("main.assets", 1));
    EXPECT_EQ(LiveComponent("second.assets", 6)->GetGameObjectPtr(), LiveGameObject("shared.assets", 1));
    dynamic_array<Object*> transforms(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Transform>(), transforms, false);
    EXPECT_EQ(transforms.size(), 200u);
}

// The text of a game object of one component and of a transform, for the data writer.
std::string GameObjectText(int fileID, const char* name, int component)
{
    return "object " + std::to_string(fileID) + " GameObject\n  m_Component: [{component: {file: 0, id: " +
           std::to_string(component) + "}}]\n  m_Layer: 0\n  m_Name: \"" + name +
           "\"\n  m_Tag: 0\n  m_IsActive: true\n";
}

std::string TransformText(int fileID, int gameObject, const char* children, int father)
{
    return "object " + std::to_string(fileID) + " Transform\n  m_GameObject: {file: 0, id: " +
           std::to_string(gameObject) +
           "}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
           "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: [" +
           children + "]\n  m_Father: {file: 0, id: " + std::to_string(father) + "}\n";
}

void DestroyLoadedObjects()
{
    dynamic_array<Object*> loaded(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), loaded, false);
    for (Object* object : loaded)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
}

// A parent link naming a game object: reading the transform must not create that game object only
// to drop it (a global manager named so would stand beside the running one).
TEST_F(PersistentManagerTest, AnImmediateReferenceToAnObjectOfAnotherClass_CreatesNothingAndIsNull)
{
    const std::string path = WriteDataFile(
        "wrongclass.assets", GameObjectText(1, "Holder", 2) + TransformText(2, 1, "", 5) +
                                 "object 5 GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"Stray\"\n"
                                 "  m_Tag: 0\n  m_IsActive: true\n");
    const int32_t stray = Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 5);
    LogCapture log;
    log.Expect(LogType_Error, "A reference to a Transform names the object " + std::to_string(stray) +
                                  ", which is a GameObject; the reference is left null.");
    Object* transform = InstanceIDToObject(Manager().GetInstanceIDFromPathAndFileID(path.c_str(), 2));
    ASSERT_NE(transform, nullptr);
    ASSERT_TRUE(transform->IsDerivedFrom<Transform>());
    EXPECT_EQ(static_cast<Transform*>(transform)->GetParent(), nullptr);
    EXPECT_EQ(Object::IDToPointer(stray), nullptr) << "the game object was read for nothing";
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    DestroyLoadedObjects();
}

// The child transform names its parent's game object as its own: destroying that game object walked
// from the parent to the child and back to the game object without end.
TEST_F(PersistentManagerTest, ATransformOwnedByItsParentsGameObject_IsCutAndDetached)
{
    const std::string path = WriteDataFile("foreign.assets", GameObjectText(1, "First", 2) +
                                                                 TransformText(2, 1, "{file: 0, id: 4}", 0) +
                                                                 GameObjectText(3, "Second", 4) +
                                                                 TransformText(4, 1, "", 2));
    LogCapture log;
    log.Expect(LogType_Error, "Transform 'First' lists the child 'First', which is not the transform of its game "
                              "object; the child becomes a root.");
    log.Expect(LogType_Error, "Transform 'First' names a game object that does not list it; it is detached from it.");
    LoadProgress progress(nullptr, 1.0f, 0.0f);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1,
                                                   PersistentManager::kLoadFlagPreallocateIDs, progress,
                                                   PersistentManager::kLockFlagNone),
              0);
    Manager().IntegrateAllThreadedObjects();
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects, true);
    ASSERT_EQ(gameObjects.size(), 2u);
    GameObject* first = static_cast<GameObject*>(gameObjects[0]);
    ASSERT_STREQ(first->GetName(), "First");
    // The game object that lists the child still holds it.
    Transform* child = static_cast<GameObject*>(gameObjects[1])->GetTransform();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(first->GetTransform()->GetChildrenCount(), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetGameObjectPtr(), nullptr);
    const int32_t childID = child->GetInstanceID();
    DestroyObjectHighLevel(first);
    EXPECT_EQ(Object::IDToPointer(childID), child) << "not a part of the destroyed game object";
    DestroyLoadedObjects();
}

// A scene whose two transforms name each other as parent: the game objects awake before the
// transforms cut the cycle, and asking whether a game object is active walks its parents.
TEST_F(PersistentManagerTest, ASceneWhoseParentsFormACycleLoadsWithTheCycleCut)
{
    const std::string path = WriteDataFile(
        "cycle.assets", "object 1 GameObject\n  m_Component: [{component: {file: 0, id: 2}}]\n"
                        "  m_Layer: 0\n  m_Name: \"First\"\n  m_Tag: 0\n  m_IsActive: true\n"
                        "object 2 Transform\n  m_GameObject: {file: 0, id: 1}\n"
                        "  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
                        "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: [{file: 0, id: 4}]\n"
                        "  m_Father: {file: 0, id: 4}\n"
                        "object 3 GameObject\n  m_Component: [{component: {file: 0, id: 4}}]\n"
                        "  m_Layer: 0\n  m_Name: \"Second\"\n  m_Tag: 0\n  m_IsActive: true\n"
                        "object 4 Transform\n  m_GameObject: {file: 0, id: 3}\n"
                        "  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
                        "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: [{file: 0, id: 2}]\n"
                        "  m_Father: {file: 0, id: 2}\n");
    for (const bool timeSliced : {false, true})
    {
        SCOPED_TRACE(timeSliced);
        LogCapture log;
        log.Expect(LogType_Error, "The parents of Transform 'First' form a cycle; its link to the parent 'Second' "
                                  "is cut.");
        LoadProgress progress(nullptr, 1.0f, 0.0f);
        ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1,
                                                       PersistentManager::kLoadFlagPreallocateIDs, progress,
                                                       PersistentManager::kLockFlagNone),
                  0);
        if (timeSliced)
        {
            TimeSliceAwakeFromLoadQueue queue;
            Manager().ExtractTimeSliceAwakeFromLoadQueue(queue, PersistentManager::kLockFlagNone);
            while (!queue.IntegrateTimeSliced(1000))
            {
            }
        }
        else
        {
            Manager().IntegrateAllThreadedObjects();
        }
        EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects, true);
        ASSERT_EQ(gameObjects.size(), 2u);
        GameObject& first = static_cast<GameObject&>(*gameObjects[0]);
        GameObject& second = static_cast<GameObject&>(*gameObjects[1]);
        ASSERT_STREQ(first.GetName(), "First");
        EXPECT_EQ(first.GetTransform()->GetParent(), nullptr);
        EXPECT_EQ(second.GetTransform()->GetParent(), first.GetTransform());
        // All at once, every game object's state is computed afresh before any awakes: the walk
        // ended where the cycle closed, as at a root.
        if (!timeSliced)
        {
            EXPECT_TRUE(first.IsActive());
            EXPECT_TRUE(second.IsActive());
        }
        dynamic_array<Object*> loaded(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), loaded, false);
        for (Object* object : loaded)
        {
            if (object->GetInstanceID() > 0)
                DestroySingleObject(object);
        }
    }
}
} // namespace
