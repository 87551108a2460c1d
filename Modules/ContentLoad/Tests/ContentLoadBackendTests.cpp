#include "Modules/ContentLoad/ContentLoadBackend.h"
#include "Modules/ContentLoad/ContentLoadBackendFile.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/Tests/ContentLoadBackendTestSupport.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
// An asset of the test class: `target` is a reference in the writer's text form.
std::string BackendAsset(int64_t id, const std::string& name, const std::string& target,
                         const std::string& data = "")
{
    return "object " + std::to_string(id) + " ContentTestAsset\n  m_Name: \"" + name + "\"\n  m_Target: " + target +
           "\n  m_Data: \"" + data + "\"\n";
}

const std::string kDependencyFile = "content \"dep.content\"\n" + BackendAsset(5, "dep", "{file: 0, id: 0}", "d") +
                                    BackendAsset(6, "dep2", "{file: 0, id: 5}");

TEST_F(ContentLoadBackendTest, ReadsAFileWhoseReferencesReachItsDependencyAndItself)
{
    WriteContentSet(kDependencyFile + "content \"main.content\"\nexternal \"dep.content\"\n" +
                    BackendAsset(1, "main", "{file: 1, id: 6}", "payload") + BackendAsset(2, "self", "{file: 0, id: 1}"));
    Load& dep = LoadAndWait("dep.content");
    Load& main = LoadAndWait("main.content", {&dep});

    ASSERT_TRUE(main.context->success);
    ASSERT_EQ(main.file->result.objects.size(), 2u);
    ContentTestAsset* first = AssetOf(main, 1);
    ContentTestAsset* second = AssetOf(main, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->GetInstanceID(), 0);
    EXPECT_EQ(std::string(first->m_Data.c_str()), "payload");
    EXPECT_EQ(first->m_Target.GetInstanceID(), AssetOf(dep, 6)->GetInstanceID());
    EXPECT_EQ(second->m_Target.GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(first->threadedAwakes, 1);
    // Produced, read and handed over, but not registered before integration.
    EXPECT_EQ(Object::IDToPointer(first->GetInstanceID()), nullptr);
    EXPECT_EQ(QueuedCount(main), 2u);
    EXPECT_EQ(main.context->pendingAwake.size(), 2u);
    // The dependency's objects are known to the file's reads.
    EXPECT_EQ(main.context->instanceIDToObject.size(), 4u);
    EXPECT_EQ(frontend.Notifications(), 2);
}

// A scene's objects wait for the scene's integration in its own awake queue; none is time-sliced
// unless it is a time-sliced asset.
TEST_F(ContentLoadBackendTest, ASceneFileQueuesItsObjectsForTheScenesIntegration)
{
    WriteContentSet("content \"scene.content\"\n"
                    "object 1 GameObject\n  m_Component: [{component: {file: 0, id: 2}}]\n  m_Layer: 0\n"
                    "  m_Name: \"Root\"\n  m_Tag: 0\n  m_IsActive: true\n"
                    "object 2 Component\n  m_GameObject: {file: 0, id: 1}\n" +
                    BackendAsset(3, "asset", "{file: 0, id: 1}"));
    Load& scene = StartLoad("scene.content", {}, JobFence(), true);
    Wait(scene);

    ASSERT_TRUE(scene.context->success);
    size_t queued = 0;
    for (int queue = 0; queue < AwakeFromLoadQueue::kMaxQueues; ++queue)
        queued += scene.context->sceneAwakeQueue.GetItems(queue).size();
    EXPECT_EQ(queued, 3u);
    EXPECT_EQ(QueuedCount(scene), 0u);
    EXPECT_TRUE(scene.context->pendingAwake.empty());
    EXPECT_EQ(AssetOf(scene, 3)->m_Target.GetInstanceID(), scene.file->result.objectMap[1]->instanceID);
}

TEST_F(ContentLoadBackendTest, AReferenceWithAGuidGoesThroughThePersistentManagerOneWithoutThroughTheDependency)
{
    WriteContentSet(kDependencyFile + "content \"main.content\"\n"
                                      "external \"shared.assets\" guid 0123456789abcdef0123456789abcdef type 2\n"
                                      "external \"dep.content\"\n" +
                    BackendAsset(1, "global", "{file: 1, id: 3}") + BackendAsset(2, "local", "{file: 2, id: 5}"));
    Load& dep = LoadAndWait("dep.content");
    Load& main = LoadAndWait("main.content", {nullptr, &dep});

    ASSERT_TRUE(main.context->success);
    SerializedObjectIdentifier global;
    global.serializedFileIndex = GetPersistentManager().InsertPathNameInternal("shared.assets", true);
    global.localIdentifierInFile = 3;
    const int32_t expected = GetPersistentManager().SerializedObjectIdentifierToInstanceID(global);
    EXPECT_NE(expected, 0);
    EXPECT_EQ(AssetOf(main, 1)->m_Target.GetInstanceID(), expected);
    EXPECT_EQ(AssetOf(main, 2)->m_Target.GetInstanceID(), AssetOf(dep, 5)->GetInstanceID());
}

// Each fault is logged once, the reference reads as null and the file still loads.
TEST_F(ContentLoadBackendTest, ResolutionFaultsAreLoggedOnceAndReadAsNull)
{
    enum Slot
    {
        kNoSlot,
        kPlaceholder,
        kDependency,
    };
    struct ResolutionCase
    {
        const char* name;
        const char* target;
        Slot slot;
        std::vector<std::string> errors;
    };
    const ResolutionCase cases[] = {
        {"one dependency too few",
         "{file: 1, id: 5}",
         kNoSlot,
         {"expected 1 references, but 0 were provided",
          "contains an external reference index (1) which is larger than the external reference table of size 1"}},
        {"a placeholder for a slot without GUID",
         "{file: 1, id: 5}",
         kPlaceholder,
         {"expected a dependency at index 0, but null was provided",
          "(ID 4294967298) cannot resolve reference to LFID 5 because the dependency was not provided. Dependency "
          "Index 0"}},
        {"an id the dependency lacks", "{file: 1, id: 99}", kDependency,
         {"could not find local identifier in file 99, file Index 1"}},
    };
    WriteContentSet(kDependencyFile);
    Load& dep = LoadAndWait("dep.content");
    for (const ResolutionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string file = "main-" + std::to_string(&test - cases) + ".content";
        WriteContentSet("content \"" + file + "\"\nexternal \"dep.content\"\n" + BackendAsset(1, "main", test.target));
        LogCapture faults;
        for (const std::string& error : test.errors)
            faults.Expect(LogType_Error, error);
        // A 64-bit file id, printed whole.
        nextId = 0x100000002ull;
        std::vector<Load*> dependencies;
        if (test.slot != kNoSlot)
            dependencies.push_back(test.slot == kDependency ? &dep : nullptr);
        Load& main = LoadAndWait(file, dependencies);
        EXPECT_TRUE(main.context->success);
        ASSERT_NE(AssetOf(main, 1), nullptr);
        EXPECT_EQ(AssetOf(main, 1)->m_Target.GetInstanceID(), 0);
        const std::vector<std::string> logged = faults.Texts(LogType_Error);
        EXPECT_EQ(logged.size(), test.errors.size());
        for (const std::string& text : logged)
            EXPECT_EQ(text.find("ContentFile " + std::string(ContentPath(file).c_str())), 0u) << text;
    }
}

TEST_F(ContentLoadBackendTest, AFileThatCannotBeReadEndsFailedWithNoObject)
{
    WriteContentSet("content \"whole.content\"\n" + BackendAsset(1, "a", "{file: 0, id: 0}", std::string(5000, 'x')));
    const std::string whole = ReadRawFile(temp.Path("whole.content"));
    WriteRawFile(temp.Path("short.content"), whole.substr(0, whole.size() - 100));
    WriteRawFile(temp.Path("header.content"), whole.substr(0, 30));
    WriteRawFile(temp.Path("garbage.content"), std::string(300, '\x7f'));
    WriteRawFile(temp.Path("empty.content"), "");
    struct FailureCase
    {
        const char* file;
        const char* error;
    };
    const FailureCase cases[] = {
        {"missing.content", "missing.content"},
        {"empty.content", "empty.content ended before its header"},
        {"header.content", "is not a serialized file, or its metadata lies past its end (30 bytes)"},
        {"garbage.content", "is not a serialized file, or its metadata lies past its end (300 bytes)"},
        // The metadata names object bytes past the end: refused before any page is planned for them.
        {"short.content", "Unknown error occurred while loading"},
    };
    for (const FailureCase& test : cases)
    {
        SCOPED_TRACE(test.file);
        LogCapture faults;
        faults.Expect(LogType_Error, test.error);
        Load& load = LoadAndWait(test.file);
        EXPECT_FALSE(load.context->success);
        EXPECT_TRUE(load.context->backendDone);
        EXPECT_TRUE(load.file->result.objects.empty());
        EXPECT_EQ(QueuedCount(load), 0u);
        EXPECT_EQ(faults.Count(LogType_Error), 1u);
    }
    Backend().WaitForIdle();
    Backend().GetFileStreamer().WaitForIdle();
    EXPECT_EQ(Backend().GetFileStreamer().GetFreePageCount(), ContentLoadBackend::kPageCount);
}

// An object whose data runs past the size its record gives is not handed over, and fails the file.
TEST_F(ContentLoadBackendTest, AnObjectReadOnlyInPartFailsTheFileAndIsNotHandedOver)
{
    log.Expect(LogType_Error, "partial.content' is corrupted!");
    // 20 fixed bytes and 1,234 padded to 1,236: a record size of 1,256 (0x4e8).
    WriteContentSet("content \"partial.content\"\n" + BackendAsset(1, "", "{file: 0, id: 0}", std::string(1234, 'p')) +
                    BackendAsset(2, "", "{file: 0, id: 1}", "fine"));
    std::string bytes = ReadRawFile(temp.Path("partial.content"));
    const std::string recordSize("\xe8\x04\x00\x00", 4);
    const size_t at = bytes.find(recordSize, 48);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, std::string("\x10\x00\x00\x00", 4));
    WriteRawFile(temp.Path("partial.content"), bytes);

    Load& load = LoadAndWait("partial.content");
    EXPECT_FALSE(load.context->success);
    EXPECT_EQ(QueuedCount(load), 1u);
    // The unread object stays pending: the front end frees it.
    EXPECT_EQ(load.context->pendingAwake.size(), 2u);
    EXPECT_EQ(std::string(AssetOf(load, 2)->m_Data.c_str()), "fine");
}

TEST_F(ContentLoadBackendTest, AFileWaitsInStateTwoForTwoDependenciesStillLoading)
{
    WriteContentSet(kDependencyFile + "content \"other.content\"\n" + BackendAsset(8, "other", "{file: 0, id: 0}") +
                    "content \"main.content\"\nexternal \"dep.content\"\nexternal \"other.content\"\n" +
                    BackendAsset(1, "main", "{file: 2, id: 8}"));
    JobFence fences[2] = {CreateManualJobFence(), CreateManualJobFence()};
    Load& dep = StartLoad("dep.content", {}, fences[0]);
    Load& other = StartLoad("other.content", {}, fences[1]);
    Load& main = StartLoad("main.content", {&dep, &other});
    Backend().WaitForIdle();
    EXPECT_EQ(Backend().GetFileState(dep.file->id), kDirectHandleStateWaitingForExplicitDependency);
    EXPECT_EQ(Backend().GetFileState(main.file->id), kDirectHandleStateWaitingForDependencies);

    CompleteManualJobFence(fences[0]);
    Wait(dep);
    Backend().WaitForIdle();
    EXPECT_EQ(Backend().GetFileState(main.file->id), kDirectHandleStateWaitingForDependencies);
    CompleteManualJobFence(fences[1]);
    Wait(main);
    ASSERT_TRUE(main.context->success);
    EXPECT_EQ(AssetOf(main, 1)->m_Target.GetInstanceID(), AssetOf(other, 8)->GetInstanceID());
}

TEST_F(ContentLoadBackendTest, CommandsOfUnknownTypesAndCancelsOfUnknownFilesAreSkipped)
{
    log.Expect(LogType_Error, "Unkonwn Command!");
    Backend().PushCommand(7, 0, nullptr);
    Backend().PushCommand(ContentLoadBackend::kBackendCommandCancel, 12345, nullptr);
    Backend().WaitForIdle();
    EXPECT_EQ(log.Count(LogType_Error), 1u);

    WriteContentSet(kDependencyFile);
    JobFence fence = CreateManualJobFence();
    Load& cancelled = StartLoad("dep.content", {}, fence);
    Backend().RequestLoadCancellation(cancelled.context.get());
    Wait(cancelled);
    EXPECT_FALSE(cancelled.context->success);
    EXPECT_TRUE(cancelled.file->result.objects.empty());
    CompleteManualJobFence(fence);
}

// Shutting down while a file waits for a fence that never completes must not wait for it.
TEST_F(ContentLoadBackendTest, DestroyingTheBackEndCancelsTheFilesStillLoading)
{
    WriteContentSet(kDependencyFile);
    JobFence never = CreateManualJobFence();
    Load& waiting = StartLoad("dep.content", {}, never);
    Load& reading = StartLoad("dep.content");
    RecreateBackend(ContentLoadBackend::kPageCount, ContentLoadBackend::kPageSize);
    EXPECT_TRUE(waiting.context->backendDone);
    EXPECT_FALSE(waiting.context->success);
    EXPECT_TRUE(reading.context->backendDone);
    CompleteManualJobFence(never);
}

TEST_F(ContentLoadBackendTest, AfterManyLoadsThePoolHoldsEveryPage)
{
    // Small pages: every file spans several, and more files load at once than there are pages.
    RecreateBackend(4, 4096);
    WriteContentSet("content \"paged.content\"\n" + BackendAsset(1, "a", "{file: 0, id: 2}", std::string(9000, 'a')) +
                    BackendAsset(2, "b", "{file: 0, id: 1}", std::string(3000, 'b')));
    std::vector<Load*> loads;
    for (int i = 0; i < 12; ++i)
        loads.push_back(&StartLoad("paged.content"));
    for (Load* load : loads)
    {
        Wait(*load);
        ASSERT_TRUE(load->context->success);
        EXPECT_EQ(AssetOf(*load, 1)->m_Data.size(), 9000u);
        EXPECT_EQ(AssetOf(*load, 2)->m_Target.GetInstanceID(), AssetOf(*load, 1)->GetInstanceID());
    }
    Backend().WaitForIdle();
    Backend().GetFileStreamer().WaitForIdle();
    EXPECT_EQ(Backend().GetFileStreamer().GetFreePageCount(), 4u);
}

// With 16 pages of 2 MiB, an object up to 15 pages is read from pages that have all arrived;
// a larger one is read while its pages stream in.
TEST_F(ContentLoadBackendTest, AnObjectLargerThanThePoolLessOnePageIsReadInBlockingMode)
{
    // The asset's other fields (an empty name and the reference) take 20 bytes.
    constexpr size_t kFixedBytes = 20;
    const struct
    {
        size_t objectSize;
        const char* line;
    } cases[] = {
        {15 * 0x200000, "LargestObjectSize is 31457280. blockingReadHandle: 0"},
        {15 * 0x200000 + 4, "LargestObjectSize is 31457284. blockingReadHandle: 1"},
    };
    gDiagContentFileDebug.SetValue(true);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.line);
        std::string data(test.objectSize - kFixedBytes, 'q');
        data[data.size() - 1] = 'z';
        WriteContentSet("content \"large.content\"\n" + BackendAsset(1, "", "{file: 0, id: 0}", data) +
                        BackendAsset(2, "", "{file: 0, id: 1}", "after"));
        log.Clear();
        Load& load = LoadAndWait("large.content");
        EXPECT_TRUE(log.Contains(LogType_Debug, test.line));
        ASSERT_TRUE(load.context->success);
        EXPECT_TRUE(AssetOf(load, 1)->m_Data == data.c_str());
        EXPECT_EQ(std::string(AssetOf(load, 2)->m_Data.c_str()), "after");
    }
    gDiagContentFileDebug.SetValue(false);
    Backend().WaitForIdle();
    Backend().GetFileStreamer().WaitForIdle();
    EXPECT_EQ(Backend().GetFileStreamer().GetFreePageCount(), ContentLoadBackend::kPageCount);
}
// The engine's front end over this back end: a file and its dependency integrate completed, a
// missing file ends failed with no object.
TEST_F(ContentLoadBackendTest, ThroughTheFrontEndFilesIntegrateOrFail)
{
    WriteContentSet(kDependencyFile + "content \"main.content\"\nexternal \"dep.content\"\n" +
                    BackendAsset(1, "main", "{file: 1, id: 5}"));
    log.Expect(LogType_Error, "missing.content");
    ShutdownContentLoadSystem();
    InitializeContentLoadSystemWithBackend(&CreateContentLoadSystemBackend);
    ContentLoadFrontend& front = *GetContentLoadFrontend();
    ScriptingExceptionPtr exception;
    const ContentFileId dep = front.LoadContentFileAsync(0, ContentPath("dep.content"), nullptr, 0, JobFence(), &exception);
    const ContentFileId main = front.LoadContentFileAsync(0, ContentPath("main.content"), &dep, 1, JobFence(), &exception);
    const ContentFileId missing =
        front.LoadContentFileAsync(0, ContentPath("missing.content"), nullptr, 0, JobFence(), &exception);
    ASSERT_FALSE(exception.IsSet());
    for (ContentFileId id : {dep, main, missing})
        EXPECT_TRUE(front.WaitForLoadCompletion(id, 0));

    EXPECT_EQ(front.ContentFile_GetLoadingStatus(main), kContentLoadCompleted);
    const int32_t target = front.ContentFile_GetObject(dep, 5);
    ContentTestAsset* asset = static_cast<ContentTestAsset*>(Object::IDToPointer(front.ContentFile_GetObject(main, 1)));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Target.GetInstanceID(), target);
    EXPECT_EQ(front.ContentFile_GetLoadingStatus(missing), kContentLoadFailed);
    EXPECT_TRUE(front.ContentFile_GetObjects(missing).empty());

    for (ContentFileId id : {main, dep, missing})
        EXPECT_TRUE(front.WaitForJobCompletion(front.ContentFile_UnloadAsync(id, &exception), 0));
    EXPECT_EQ(Object::IDToPointer(target), nullptr);
    ShutdownContentLoadSystem();
    InitializeContentLoadSystem();
}
} // namespace
