// The persistent manager's paths, streams, queries and locks over writer-built files.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
TEST_F(PersistentManagerTest, FileObjectsGetPositiveEvenIdsInOrder)
{
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("main.assets", 1), 2);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("main.assets", 2), 4);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("shared.assets", 1), 6);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("MAIN.assets", 1), 2);
    // The object registry's lookup goes through the manager.
    EXPECT_EQ(GetInstanceIDFromPathAndFileID("main.assets", 2), 4);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(6, identifier));
    EXPECT_EQ(identifier.localIdentifierInFile, 1);
    EXPECT_EQ(Manager().GetPathName(6), "shared.assets");
    EXPECT_EQ(Manager().GetPathName(8), "");
}

TEST_F(PersistentManagerTest, PathsDifferingInCaseShareOneIndexSpelledAsFirstGiven)
{
    const int first = Manager().InsertPathNameInternal("Folder/Thing.assets", true);
    EXPECT_EQ(Manager().InsertPathNameInternal("folder/THING.assets", true), first);
    EXPECT_EQ(Manager().PathIDToPathNameInternal(first, true), "Folder/Thing.assets");
    EXPECT_EQ(Manager().InsertPathNameInternal("unknown.assets", false), -1);
    EXPECT_EQ(Manager().InsertPathNameInternal("next.assets", true), first + 1);
    // Each index has its slot, whose file opens on first need.
    EXPECT_FALSE(Manager().IsStreamLoaded("main.assets"));
    ASSERT_NE(Manager().GetSerializedFile("main.assets"), nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded("Main.assets"));
    Manager().UnloadStream("main.assets", true);
    EXPECT_FALSE(Manager().IsStreamLoaded("main.assets"));
    // Unknown paths: nothing.
    Manager().UnloadStream("never.assets", true);
    EXPECT_EQ(Manager().InsertPathNameInternal("never.assets", false), -1);
}

TEST_F(PersistentManagerTest, APathRemapKeepsItsFirstTargetUntilRemoved)
{
    Manager().SetPathRemap("data/a.assets", "/first/a.assets");
    Manager().SetPathRemap("DATA/A.assets", "/second/a.assets");
    EXPECT_EQ(Manager().RemapToAbsolutePath("data/a.assets"), "/first/a.assets");
    Manager().SetPathRemap("data/a.assets", "");
    EXPECT_EQ(Manager().RemapToAbsolutePath("data/a.assets"), FixturePath("data/a.assets").c_str());
    EXPECT_EQ(PersistentManager::AppendPathNameExtension("a.assets", "resS"), "a.assets.resS");
    EXPECT_EQ(PersistentManager::AppendPathNameExtension("a.assets", ""), "a.assets");
}

TEST_F(PersistentManagerTest, AMissingFileIsTriedAgainOnTheNextAccess)
{
    {
        LogCapture log;
        log.Expect(LogType_Error, "File does not exist.");
        EXPECT_EQ(Manager().GetSerializedFile("later.assets"), nullptr);
    }
    EXPECT_FALSE(Manager().IsStreamLoaded("later.assets"));
    Manager().SetPathRemap("later.assets", FixturePath("shared.assets").c_str());
    EXPECT_NE(Manager().GetSerializedFile("later.assets"), nullptr);
}

TEST_F(PersistentManagerTest, AFileStreamOpensOnceUnderItsChosenPath)
{
    const std::string real = FixturePath("shared.assets");
    EXPECT_TRUE(Manager().LoadFileStream("archive:/bundle/shared", real.c_str(), kNoTransferInstructionFlags, 0,
                                         SerializedFile::kReadToEnd));
    EXPECT_TRUE(Manager().HasMemoryOrCachedSerializedFile("archive:/bundle/shared"));
    {
        LogCapture log;
        log.Expect(LogType_Error, "Trying to load a stream which is already loaded.");
        EXPECT_FALSE(Manager().LoadFileStream("archive:/bundle/shared", real.c_str(), kNoTransferInstructionFlags, 0,
                                              SerializedFile::kReadToEnd));
    }
    // A missing real file: false, and nothing logged.
    EXPECT_FALSE(Manager().LoadFileStream("archive:/bundle/other", FixturePath("none.assets").c_str(),
                                          kNoTransferInstructionFlags, 0, SerializedFile::kReadToEnd));
    // Files from memory or a cache stay open.
    testing::internal::CaptureStdout();
    Manager().UnloadNonDirtyStreams();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Manager().IsStreamLoaded("archive:/bundle/shared"));
    Manager().UnloadStream("archive:/bundle/shared", false);
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("archive:/bundle/shared"));
}

TEST_F(PersistentManagerTest, QueriesNameTheFilesObjectsAndTheirTypes)
{
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    Manager().GetAllFileIDsAndTypesFromPath("main.assets", fileIDs, types);
    ASSERT_EQ(fileIDs.size(), 3u);
    EXPECT_EQ(fileIDs[0], 1);
    EXPECT_EQ(types[0], TypeOf<GameObject>());
    EXPECT_EQ(types[2], TypeOf<Oxlen::Component>());
    EXPECT_EQ(Manager().GetTypeFromPathAndFileID("main.assets", 2), TypeOf<Oxlen::Component>());
    EXPECT_EQ(Manager().GetTypeFromPathAndFileID("main.assets", 9), nullptr);

    core::flat_set<int32_t> ids(kMemTempAlloc);
    Manager().GetInstanceIDsAtPath("main.assets", &ids);
    EXPECT_EQ(ids.size(), 3u);
    const int32_t gameObject = Manager().GetInstanceIDFromPathAndFileID("main.assets", 1);
    EXPECT_EQ(Manager().GetSerializedType(gameObject), TypeOf<GameObject>());
    EXPECT_TRUE(Manager().IsObjectAvailable(gameObject));
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("main.assets", 9)));
    EXPECT_FALSE(Manager().IsObjectAvailable(12345));

    core::flat_set<int32_t> loaded(kMemTempAlloc);
    Manager().GetLoadedInstanceIDsAtPath("main.assets", &loaded);
    EXPECT_TRUE(loaded.empty());
    ASSERT_NE(InstanceIDToObject(gameObject), nullptr);
    Manager().GetLoadedInstanceIDsAtPath("main.assets", &loaded);
    EXPECT_TRUE(loaded.count(gameObject) != 0);

    EXPECT_TRUE(Manager().RemoveObjectsFromPath("main.assets"));
    EXPECT_FALSE(Manager().RemoveObjectsFromPath("nowhere.assets"));
    EXPECT_EQ(Manager().GetPathName(gameObject), "");
}

TEST_F(PersistentManagerTest, AnObjectDestroyedFromItsFileIsGoneFromItButKeepsTheFileOpen)
{
    const int32_t component = Manager().GetInstanceIDFromPathAndFileID("shared.assets", 2);
    ASSERT_TRUE(Manager().IsObjectAvailable(component));
    Manager().MakeObjectUnpersistent(component, PersistentManager::kDestroyFromFile);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(component, identifier));
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    Manager().GetAllFileIDs("shared.assets", fileIDs);
    ASSERT_EQ(fileIDs.size(), 1u);
    EXPECT_EQ(fileIDs[0], 1);
    // A new id for the same identifier: the object is not in the file any more.
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("shared.assets", 2)));

    ASSERT_NE(Manager().GetSerializedFile("main.assets"), nullptr);
    testing::internal::CaptureStdout();
    Manager().UnloadNonDirtyStreams();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unloading 1 Unused Serialized files (Serialized files now loaded: 1)\n");
    EXPECT_TRUE(Manager().IsStreamLoaded("shared.assets"));
    EXPECT_FALSE(Manager().IsStreamLoaded("main.assets"));
}

TEST_F(PersistentManagerTest, MakingObjectsUnpersistentForgetsOnlyFileObjects)
{
    // A live run-time object is not persistent: nothing changes.
    GameObject* runtime = MakeGameObject("Runtime", false);
    Manager().MakeObjectUnpersistent(runtime->GetInstanceID(), PersistentManager::kDestroyFromFile);
    EXPECT_NE(Object::IDToPointer(runtime->GetInstanceID()), nullptr);

    // A loaded file object: unmapped and no longer persistent; the file still has it.
    const int32_t id = Manager().GetInstanceIDFromPathAndFileID("main.assets", 1);
    Object* loaded = InstanceIDToObject(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsPersistent());
    MakeObjectUnpersistent(id, false);
    EXPECT_FALSE(loaded->IsPersistent());
    EXPECT_EQ(Manager().GetPathName(id), "");
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    Manager().GetAllFileIDs("main.assets", fileIDs);
    EXPECT_EQ(fileIDs.size(), 3u);
}

TEST_F(PersistentManagerTest, FileLocalReferencesResolveThroughTheReadingFilesNameSpace)
{
    ASSERT_NE(Manager().GetSerializedFile("second.assets"), nullptr);
    const int second = Manager().InsertPathNameInternal("second.assets", false);
    struct Case
    {
        LocalSerializedObjectIdentifier local;
        const char* path;
        long long fileID;
    };
    const Case cases[] = {
        {{0, 5}, "second.assets", 5},
        {{1, 1}, "main.assets", 1},
        // "SHARED.assets" in the file is the path first given as "shared.assets" or as written.
        {{2, 1}, "shared.assets", 1},
        // An external reference the file does not declare, and a null reference.
        {{5, 1}, nullptr, 0},
        {{1, 0}, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        int32_t instanceID = -1;
        Manager().LocalSerializedObjectIdentifierToInstanceID(second, c.local, instanceID,
                                                              PersistentManager::kLockFlagNone);
        const int32_t expected = c.path != nullptr ? Manager().GetInstanceIDFromPathAndFileID(c.path, c.fileID) : 0;
        EXPECT_EQ(instanceID, expected) << c.local.localSerializedFileIndex << ", " << c.local.localIdentifierInFile;
    }
    // Without a file being written there is no file-local form.
    LocalSerializedObjectIdentifier local{7, 7};
    InstanceIDToLocalSerializedObjectIdentifier(Manager().GetInstanceIDFromPathAndFileID("main.assets", 1), local);
    EXPECT_EQ(local, LocalSerializedObjectIdentifier());
}

TEST_F(PersistentManagerTest, MainThreadLocksAreErrorsWhileRestricted)
{
    gDiagErrorOnMainThreadPMLocks.SetValue(true);
    {
        LogCapture log;
        log.Expect(LogType_Error, "Attemping to lock the PersistentManager mutex on the main thread while main "
                                  "thread locking is restricted.");
        Manager().Lock(PersistentManager::kMutexLock);
        Manager().Unlock(PersistentManager::kMutexLock);
        EXPECT_EQ(log.Count(LogType_Error), 1u);
    }
    gDiagErrorOnMainThreadPMLocks.SetValue(false);
    LogCapture quiet;
    Manager().Lock(PersistentManager::kMutexLock | PersistentManager::kIntegrationMutexLock);
    EXPECT_TRUE(Manager().TryLockIntegrationMutex());
    Manager().Unlock(PersistentManager::kIntegrationMutexLock);
    Manager().Unlock(PersistentManager::kMutexLock | PersistentManager::kIntegrationMutexLock);
}
} // namespace
