// Archives that scripts mount through the internal calls of ArchiveFileInterface: chained mount and
// unmount jobs, their mount paths and queries, what a failed mount reports, the refusal of handles
// that name no archive, and the virtual file system's local-name query.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/ContentNamespace.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
struct ArchiveHandleValue
{
    uint64_t handle;
};
struct ArchiveFileInfoValue
{
    NatrunString* fileName;
    uint64_t fileSize;
};

constexpr char kInterface[] = "Oxlen.IO.Archive.ArchiveFileInterface::";

template <typename Function>
Function* ArchiveCall(const char* member)
{
    return InternalCall<Function>((std::string(kInterface) + member).c_str());
}

class ArchiveFileInterfaceBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        BootConfig::GetGlobalConfig().Set("job-worker-count", "2");
        JobSystem::CreateJobSystem();
        InitializeContentNamespaceManager();
        InitializedManagedArchiveSystem();
        ns1 = GetContentNamespaceManager()->GetOrCreate(core::string("ns1"));
        files = {TextTestFile("a.txt", "first node"), TextTestFile("dir/b.bin", std::string(3000, 'b'))};
        archivePath = temp.Path("content.archive");
        WriteBinaryFile(archivePath, MakeTestArchive(files, TestBlockKind::Lz4Chunks, 1024).Serialize());
    }
    void TearDown() override
    {
        ShutdownManagedArchiveSystem();
        ShutdownContentNamespaceManager();
        JobSystem::ShutdownJobThreads();
        JobSystem::DestroyJobSystem();
        BootConfig::GetGlobalConfig().RemoveAll();
        ExportBindingsTest::TearDown();
    }

    uint64_t Mount(uint64_t namespaceId, const std::string& path, const char* mountName)
    {
        ArchiveHandleValue handle{0};
        Expect("",
               [&]
               {
                   ArchiveCall<void(const uint64_t&, NatrunString*, NatrunString*, ArchiveHandleValue&)>(
                       "MountAsync_Injected")(namespaceId, ManagedString(path.c_str()), ManagedString(mountName),
                                              handle);
               });
        return handle.handle;
    }
    static void Wait(const JobFence& fence) { SyncFenceNoClear(fence); }
    JobFence JobOf(uint64_t handle)
    {
        JobFence fence;
        Expect("",
               [&] {
                   ArchiveCall<void(const ArchiveHandleValue&, JobFence&)>("Archive_GetJobHandle_Injected")({handle},
                                                                                                            fence);
               });
        return fence;
    }
    int StatusOf(uint64_t handle)
    {
        int status = -1;
        Expect("",
               [&] { status = ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetStatus_Injected")({handle}); });
        return status;
    }
    std::string MountPathOf(uint64_t handle)
    {
        NatrunString* path = nullptr;
        Expect("",
               [&] {
                   path =
                       ArchiveCall<NatrunString*(const ArchiveHandleValue&)>("Archive_GetMountPath_Injected")({handle});
               });
        return scripting_cpp_string_for(ScriptingStringPtr(path)).c_str();
    }
    JobFence Unmount(uint64_t handle)
    {
        JobFence fence;
        Expect("",
               [&] {
                   ArchiveCall<void(const ArchiveHandleValue&, JobFence&)>("Archive_UnmountAsync_Injected")({handle},
                                                                                                            fence);
               });
        return fence;
    }
    std::vector<std::pair<std::string, uint64_t>> FileInfoOf(uint64_t handle)
    {
        NatrunObject* array = nullptr;
        Expect("",
               [&] {
                   array =
                       ArchiveCall<NatrunObject*(const ArchiveHandleValue&)>("Archive_GetFileInfo_Injected")({handle});
               });
        std::vector<std::pair<std::string, uint64_t>> result;
        const ScriptingArrayPtr infos(array);
        for (uint32_t i = 0; i < scripting_array_length_safe(infos); ++i)
        {
            const auto* info = static_cast<const ArchiveFileInfoValue*>(
                scripting_array_element_ptr(infos, int(i), sizeof(ArchiveFileInfoValue)));
            result.emplace_back(scripting_cpp_string_for(ScriptingStringPtr(info->fileName)).c_str(), info->fileSize);
        }
        return result;
    }
    std::vector<uint64_t> MountedIn(uint64_t namespaceId)
    {
        NatrunObject* array = nullptr;
        Expect("", [&]
               { array = ArchiveCall<NatrunObject*(const uint64_t&)>("GetMountedArchives_Injected")(namespaceId); });
        std::vector<uint64_t> handles;
        for (uint32_t i = 0; i < scripting_array_length_safe(ScriptingArrayPtr(array)); ++i)
            handles.push_back(
                *static_cast<const uint64_t*>(scripting_array_element_ptr(ScriptingArrayPtr(array), int(i), 8)));
        std::sort(handles.begin(), handles.end());
        return handles;
    }
    static void Expect(const std::string& raised, const std::function<void()>& script)
    {
        const std::string exception = RunScript(script);
        if (raised.empty())
            EXPECT_EQ(exception, "");
        else
            EXPECT_EQ(exception.rfind(raised, 0), 0u) << exception;
    }

    TemporaryDirectory temp;
    LogCapture log;
    uint64_t ns1 = 0;
    std::vector<TestFile> files;
    std::string archivePath;
};

TEST_F(ArchiveFileInterfaceBindingsTest, MountedArchivesServeTheirNodesUnderTheirMountPaths)
{
    const uint64_t named = Mount(ns1, archivePath, "m");
    const uint64_t unnamed = Mount(ns1, archivePath, "");
    EXPECT_EQ(named, 2u);
    EXPECT_EQ(unnamed, 3u);
    EXPECT_EQ(MountPathOf(named), "ns:/ns1/m/");
    EXPECT_EQ(MountPathOf(unnamed), "ns:/ns1/");
    Wait(JobOf(unnamed));
    EXPECT_EQ(StatusOf(named), kArchiveMounted);
    EXPECT_EQ(StatusOf(unnamed), kArchiveMounted);

    const std::vector<uint8_t> node = ReadVirtualFile("ns:/ns1/m/dir/b.bin");
    EXPECT_EQ(node, files[1].data);
    EXPECT_EQ(ReadVirtualFile("ns:/ns1/a.txt"), files[0].data);
    const std::vector<std::pair<std::string, uint64_t>> expected = {{"a.txt", 10}, {"dir/b.bin", 3000}};
    EXPECT_EQ(FileInfoOf(named), expected);
    int compression = -1;
    unsigned char streamed = 2;
    Expect("",
           [&]
           {
               compression = ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetCompression_Injected")({named});
               streamed = ArchiveCall<unsigned char(const ArchiveHandleValue&)>("Archive_IsStreamed_Injected")({named});
           });
    EXPECT_EQ(compression, int(kCompressionLz4));
    EXPECT_EQ(streamed, 0);
    EXPECT_EQ(MountedIn(ns1), (std::vector<uint64_t>{2, 3}));
    EXPECT_TRUE(MountedIn(ns1 + 1).empty());
}

TEST_F(ArchiveFileInterfaceBindingsTest, AnUnmountRightAfterItsMountRunsAfterIt)
{
    const uint64_t handle = Mount(ns1, archivePath, "m");
    const JobFence unmounted = Unmount(handle);
    Wait(unmounted);
    EXPECT_TRUE(ReadVirtualFile("ns:/ns1/m/a.txt").empty());
    EXPECT_TRUE(MountedIn(ns1).empty());
    // The handle named the record that went with the unmount.
    Expect("System.ArgumentException",
           [&] { ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetStatus_Injected")({handle}); });
    // A later mount of the same archive gets a handle of its own and serves the nodes again.
    const uint64_t again = Mount(ns1, archivePath, "m");
    EXPECT_EQ(again, handle + 1);
    Wait(JobOf(again));
    EXPECT_EQ(ReadVirtualFile("ns:/ns1/m/a.txt"), files[0].data);
}

TEST_F(ArchiveFileInterfaceBindingsTest, AFailedMountReportsWhyAndAnswersNothing)
{
    const std::string garbage = temp.Path("garbage.archive");
    WriteRawFile(garbage, "not an archive at all");
    const struct
    {
        std::string path;
        std::string message;
        // What the archive reader says first, if anything.
        std::string readerMessage;
    } cases[] = {
        {temp.Path("missing.archive"),
         "Trying to mount archive '" + temp.Path("missing.archive") + "' which does not exist.", ""},
        {garbage, "Failed to initialize archive storage for archive '" + garbage + "'",
         "Unable to read header from archive file: " + garbage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture caseLog;
        caseLog.Expect(LogType_Error, c.message);
        if (!c.readerMessage.empty())
            caseLog.Expect(LogType_Error, c.readerMessage);
        caseLog.Expect(LogType_Error, "Archive not loaded '" + c.path + "'.");
        const uint64_t handle = Mount(ns1, c.path, "m");
        Wait(JobOf(handle));
        EXPECT_EQ(StatusOf(handle), kArchiveFailed);
        EXPECT_TRUE(FileInfoOf(handle).empty());
        int compression = -1;
        unsigned char streamed = 2;
        Expect("",
               [&]
               {
                   compression =
                       ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetCompression_Injected")({handle});
                   streamed =
                       ArchiveCall<unsigned char(const ArchiveHandleValue&)>("Archive_IsStreamed_Injected")({handle});
               });
        EXPECT_EQ(compression, 0);
        EXPECT_EQ(streamed, 0);
        // Dropped at once: no job to wait for.
        EXPECT_EQ(Unmount(handle).handle, 0u);
    }
}

TEST_F(ArchiveFileInterfaceBindingsTest, HandlesThatNameNoArchiveAreRefused)
{
    const ArchiveHandleValue unknown{77};
    JobFence fence;
    const std::function<void()> queries[] = {
        [&] { ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetStatus_Injected")(unknown); },
        [&]
        { ArchiveCall<void(const ArchiveHandleValue&, JobFence&)>("Archive_GetJobHandle_Injected")(unknown, fence); },
        [&] { ArchiveCall<NatrunString*(const ArchiveHandleValue&)>("Archive_GetMountPath_Injected")(unknown); },
        [&] { ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetCompression_Injected")(unknown); },
        [&] { ArchiveCall<unsigned char(const ArchiveHandleValue&)>("Archive_IsStreamed_Injected")(unknown); },
        [&] { ArchiveCall<NatrunObject*(const ArchiveHandleValue&)>("Archive_GetFileInfo_Injected")(unknown); },
        [&]
        { ArchiveCall<void(const ArchiveHandleValue&, JobFence&)>("Archive_UnmountAsync_Injected")(unknown, fence); },
    };
    for (const auto& query : queries)
        Expect("System.ArgumentException: The archive handle 77 is not valid.", query);
    unsigned char valid = 2;
    Expect("",
           [&] { valid = ArchiveCall<unsigned char(const ArchiveHandleValue&)>("Archive_IsValid_Injected")(unknown); });
    EXPECT_EQ(valid, 0);
}

TEST_F(ArchiveFileInterfaceBindingsTest, OnlyTheLocalNameQueryRunsOffTheMainThread)
{
    const uint64_t handle = Mount(ns1, archivePath, "m");
    Wait(JobOf(handle));
    std::string refusal;
    std::string localName;
    unsigned char found = 2;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal =
                RunScript([&] { ArchiveCall<int(const ArchiveHandleValue&)>("Archive_GetStatus_Injected")({handle}); });
            RunScript(
                [&]
                {
                    NatrunString* local = nullptr;
                    unsigned long long offset = 1;
                    unsigned long long size = 1;
                    found = InternalCall<unsigned char(NatrunString*, NatrunString**, unsigned long long*,
                                                       unsigned long long*)>(
                        "Oxlen.IO.LowLevel.Unsafe.VirtualFileSystem::GetLocalFileSystemName")(
                        ManagedString(archivePath.c_str()), &local, &offset, &size);
                    localName = scripting_cpp_string_for(ScriptingStringPtr(local)).c_str();
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(
        refusal.rfind("OxlenEngine.OxlenException: Archive_GetStatus can only be called from the main thread.", 0), 0u)
        << refusal;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(localName, archivePath);
}
} // namespace
