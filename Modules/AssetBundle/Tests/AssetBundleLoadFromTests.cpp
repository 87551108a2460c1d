// Opening bundles: from a file (whole and at an offset), from memory, synchronously and
// asynchronously, in every archive kind; the result codes and their texts, the CRC check, a second
// load of the same files, empty input, cancelled loads and offsets or sizes past the file's end.
// Every failure leaves no stream mapped and nothing mounted.
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromEntryPoints.h"
#include "Modules/AssetBundle/AssetBundleLoadFromFileAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleLoadFromManagedStreamAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleLoadFromPrefix.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
const char* const kCratesBundleText = R"(bundle "crates"
asset "Assets/Crates/Crate.prefab" 2
asset "Assets/Crates/label.txt" 3
object 2 GameObject
  m_Component: []
  m_Layer: 0
  m_Name: "Crate"
  m_Tag: 0
  m_IsActive: true
object 3 TextAsset
  m_Name: "label"
  m_Script: "fragile"
)";

const char* CompressionName(DataWriterBundleCompression compression)
{
    return compression == DataWriterBundleCompression::kNone  ? "raw"
           : compression == DataWriterBundleCompression::kLz4 ? "lz4"
                                                               : "lzma";
}

enum class LoadSource
{
    kFile,
    kFileAsync,
    kMemory,
    kMemoryAsync,
};

class AssetBundleLoadFromTest : public AssetBundleTest
{
protected:
    // The archive of the bundle text in the compression, written at the path; its CRC-32.
    uint32_t WriteBundle(const std::string& path, DataWriterBundleCompression compression,
                         const std::string& text = kCratesBundleText)
    {
        DataWriterBundle bundle;
        DataWriterError error;
        std::vector<DataWriterBundleFile> files;
        uint32_t crc = 0;
        EXPECT_TRUE(ParseDataWriterBundleText(text.data(), text.size(), bundle, error)) << error.message;
        EXPECT_TRUE(BuildDataWriterBundleFiles(bundle, files, error)) << error.message;
        EXPECT_TRUE(PackDataWriterBundle(files, compression, path, crc, error)) << error.message;
        m_FirstFile = files.empty() ? "" : files[0].name;
        return crc;
    }

    std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        const std::string bytes = ReadRawFile(path);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    static AssetBundle* Finish(AssetBundleLoadFromAsyncOperation* operation)
    {
        if (operation == nullptr)
            return nullptr;
        AssetBundle* bundle = operation->GetAssetBundleBlocking();
        // A failure is done before it is integrated, which logs it: the loading thread may not
        // have queued it yet.
        while (!operation->PreloadManagerOperation::IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::yield();
        }
        operation->Release();
        return bundle;
    }

    AssetBundle* Load(LoadSource source, const std::string& path, uint32_t crc, uint64_t offset = 0)
    {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        switch (source)
        {
            case LoadSource::kFile:
                return LoadFromFile(core::string(path.c_str()), crc, offset);
            case LoadSource::kFileAsync:
                return Finish(LoadFromFileAsync(core::string(path.c_str()), crc, offset));
            case LoadSource::kMemory:
                return LoadFromMemory(bytes.data(), bytes.size(), crc);
            default:
                return Finish(LoadFromMemoryAsync(bytes.data(), bytes.size(), crc));
        }
    }

    // The serialized file of the loaded crates bundle.
    std::string CratesFilePath() const { return "archive:/" + m_FirstFile.substr(0, 36) + "/" + m_FirstFile; }

    // Nothing of the bundle is mapped or mounted, and no converted copy is left in memory.
    void ExpectNothingLeft()
    {
        EXPECT_FALSE(Manager().IsStreamLoaded(core::string(CratesFilePath().c_str())));
        EXPECT_FALSE(FileSystemEntry(CratesFilePath().c_str()).Exists());
        EXPECT_TRUE(GetAllAssetBundles().empty());
        EXPECT_EQ(MemoryCopies(), 0u);
    }

    // The folders of converted copies in the in-memory file system.
    static size_t MemoryCopies()
    {
        GetFileSystem().MountMemoryFileSystem();
        std::set<core::string> names;
        (void)GetFolderContentsAtPath("mem:/", kEnumerateAll, names, kFolderContentsAbsolute, "", false);
        GetFileSystem().UnmountMemoryFileSystem();
        return names.size();
    }

    std::string m_FirstFile;
};

std::string TextOf(Object* object)
{
    return object != nullptr ? std::string(object->GetName()) : "<null>";
}
} // namespace

TEST_F(AssetBundleLoadFromTest, EveryArchiveKindLoadsFromFileAndMemoryBothWays)
{
    const DataWriterBundleCompression kinds[] = {DataWriterBundleCompression::kNone, DataWriterBundleCompression::kLz4,
                                                 DataWriterBundleCompression::kLzma};
    const LoadSource sources[] = {LoadSource::kFile, LoadSource::kFileAsync, LoadSource::kMemory,
                                  LoadSource::kMemoryAsync};
    for (DataWriterBundleCompression kind : kinds)
    {
        const std::string path = temp.Path(std::string("crates.") + CompressionName(kind));
        const uint32_t crc = WriteBundle(path, kind);
        for (LoadSource source : sources)
        {
            SCOPED_TRACE(std::string(CompressionName(kind)) + " source " + std::to_string(int(source)));
            AssetBundle* bundle = Load(source, path, crc);
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(std::string(bundle->m_AssetBundleName.c_str()), "crates");
            EXPECT_TRUE(bundle->Contains("crate"));
            EXPECT_EQ(TextOf(LoadNamedObjectFromAssetBundle(*bundle, "label", nullptr)), "label");
            EXPECT_EQ(TextOf(LoadNamedObjectFromAssetBundle(*bundle, "Assets/Crates/Crate.prefab", nullptr)),
                      "Crate");
            EXPECT_TRUE(Manager().IsStreamLoaded(core::string(CratesFilePath().c_str())));
            // Copies live in memory; archives readable in place are read where they lie.
            const bool converted = kind == DataWriterBundleCompression::kLzma || source == LoadSource::kMemory ||
                                   source == LoadSource::kMemoryAsync;
            EXPECT_EQ(bundle->m_OwnedArchivePath.empty(), !converted);
            UnloadAssetBundle(*bundle, true, true);
            ExpectNothingLeft();
        }
    }
}

TEST_F(AssetBundleLoadFromTest, ResultCodesHaveTheirTexts)
{
    const std::pair<int, const char*> texts[] = {
        {0, ""},
        {1, "Cancelled loading AssetBundle 'x'."},
        {2, "AssetBundle 'x' has invalid crc!"},
        {3, "Failed to initialize cache for the AssetBundle 'x'."},
        {4, "The 'x' file is not a valid AssetBundle."},
        {5, "The AssetBundle 'x' can't be loaded because it doesn't have serialized data."},
        {6, "The AssetBundle 'x' can't be loaded because it was not built with the right version or build target."},
        {7, "The AssetBundle 'x' can't be loaded because another AssetBundle with the same files is already loaded."},
        {8, "Failed to read data for the AssetBundle 'x'."},
        {9, "Failed to decompress data for the AssetBundle 'x'."},
        {10, "The AssetBundle 'x' can't be loaded because of internal error."},
        {11, "Failed to delete the target of a Recompression operation 'x' ahead of swapping temp file (it may be "
             "locked or in use)."},
        {12, "The AssetBundle 'x' can't be loaded because of internal error."},
        {13, "The AssetBundle 'x' can't be loaded because of internal error."},
        {14, "The AssetBundle 'x' can't be loaded because of internal error."},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(AssetBundleLoadFromAsyncOperation::GetResultStr(
                      AssetBundleLoadFromAsyncOperation::AssetBundleLoadResult(code), "x"),
                  text);
}

TEST_F(AssetBundleLoadFromTest, AWrongCrcIsRefusedAndZeroSkipsTheCheck)
{
    struct Case
    {
        DataWriterBundleCompression kind;
        LoadSource source;
        const char* name;
    };
    const Case cases[] = {
        {DataWriterBundleCompression::kNone, LoadSource::kFile, "crates"},
        {DataWriterBundleCompression::kLz4, LoadSource::kFileAsync, "crates"},
        {DataWriterBundleCompression::kLzma, LoadSource::kFile, "crates"},
        {DataWriterBundleCompression::kLz4, LoadSource::kMemory, "Memory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CompressionName(c.kind));
        const std::string path = temp.Path("crates");
        const uint32_t crc = WriteBundle(path, c.kind);
        {
            LogCapture log;
            char expected[200];
            snprintf(expected, sizeof(expected),
                     "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", crc + 1, crc,
                     c.name);
            log.Expect(LogType_Error, expected);
            EXPECT_EQ(Load(c.source, path, crc + 1), nullptr);
        }
        ExpectNothingLeft();
        AssetBundle* bundle = Load(c.source, path, 0);
        ASSERT_NE(bundle, nullptr);
        UnloadAssetBundle(*bundle, true, true);
    }
}

TEST_F(AssetBundleLoadFromTest, ASecondLoadOfTheSameFilesIsRefusedAndTheFirstStays)
{
    const std::string path = temp.Path("crates");
    WriteBundle(path, DataWriterBundleCompression::kLz4);
    AssetBundle* first = Load(LoadSource::kFile, path, 0);
    ASSERT_NE(first, nullptr);
    for (LoadSource source : {LoadSource::kFile, LoadSource::kMemoryAsync})
    {
        LogCapture log;
        log.Expect(LogType_Error, "can't be loaded because another AssetBundle with the same files is already loaded.");
        EXPECT_EQ(Load(source, path, 0), nullptr);
    }
    EXPECT_EQ(TextOf(LoadNamedObjectFromAssetBundle(*first, "label", nullptr)), "label");
    EXPECT_EQ(GetAllAssetBundles().size(), 1u);
    UnloadAssetBundle(*first, true, true);
    ExpectNothingLeft();
}

TEST_F(AssetBundleLoadFromTest, AnEmptyArrayGivesNullAndCreatesNothing)
{
    LogCapture log;
    EXPECT_EQ(LoadFromMemory(nullptr, 0, 0), nullptr);
    EXPECT_EQ(LoadFromMemoryAsync(nullptr, 0, 0), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AssetBundleLoadFromTest, ABundleInsideALargerFileLoadsAtItsOffset)
{
    const std::string bundlePath = temp.Path("crates");
    WriteBundle(bundlePath, DataWriterBundleCompression::kLzma);
    const std::string lz4Path = temp.Path("crates.lz4");
    WriteBundle(lz4Path, DataWriterBundleCompression::kLz4);
    for (const std::string& inner : {bundlePath, lz4Path})
    {
        const std::string padding(1000, 'p');
        const std::string bytes = ReadRawFile(inner);
        WriteRawFile(temp.Path("packed"), padding + bytes + "trailing");
        for (LoadSource source : {LoadSource::kFile, LoadSource::kFileAsync})
        {
            AssetBundle* bundle = Load(source, temp.Path("packed"), 0, padding.size());
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(TextOf(LoadNamedObjectFromAssetBundle(*bundle, "label", nullptr)), "label");
            UnloadAssetBundle(*bundle, true, true);
        }
    }
}

TEST_F(AssetBundleLoadFromTest, AFileThatCannotBeReadGivesTheReadFailure)
{
    const std::string path = temp.Path("crates");
    WriteBundle(path, DataWriterBundleCompression::kLzma);
    const std::string bytes = ReadRawFile(path);
    // The header states more bytes than the file holds: nothing is fed.
    WriteRawFile(temp.Path("short"), bytes.substr(0, bytes.size() - 10));
    WriteRawFile(temp.Path("garbage"), std::string(200, 'g'));
    struct Case
    {
        std::string path;
        uint64_t offset;
        const char* name;
        // What the archive reader reports in its own words.
        const char* readerError;
    };
    const Case cases[] = {
        {temp.Path("missing.bundle"), 0, "missing.bundle", "Unable to open archive file: "},
        {temp.Path("garbage"), 0, "garbage", "Unable to read header from archive file: "},
        {temp.Path("short"), 0, "short", nullptr},
        {path, bytes.size() + 1, "crates", nullptr},
        {path, UINT64_MAX - 4, "crates", nullptr},
    };
    for (const Case& c : cases)
    {
        for (LoadSource source : {LoadSource::kFile, LoadSource::kFileAsync})
        {
            SCOPED_TRACE(c.path + " at " + std::to_string(c.offset));
            LogCapture log;
            log.Expect(LogType_Error, std::string("Failed to read data for the AssetBundle '") + c.name + "'.");
            if (c.readerError != nullptr)
                log.Expect(LogType_Error, c.readerError + c.path);
            AssetBundle* bundle = source == LoadSource::kFile
                                      ? LoadFromFile(core::string(c.path.c_str()), 0, c.offset)
                                      : Finish(LoadFromFileAsync(core::string(c.path.c_str()), 0, c.offset));
            EXPECT_EQ(bundle, nullptr);
        }
    }
    ExpectNothingLeft();
}

TEST_F(AssetBundleLoadFromTest, ACancelledStreamLoadPrintsNothingAndLeavesNoCopy)
{
    const std::string path = temp.Path("crates");
    WriteBundle(path, DataWriterBundleCompression::kLzma);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    LogCapture log;
    // Cancelled after the copy's folder was made, and before anything was fed.
    for (size_t fed : {bytes.size(), size_t(0)})
    {
        auto* operation = OXLEN_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemDefault)(kMemDefault);
        EXPECT_TRUE(operation->FeedStream(bytes.data(), fed));
        operation->Cancel();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetResult(), AssetBundleLoadFromAsyncOperation::kResultCancelled);
        EXPECT_EQ(operation->GetResultStr(), "Cancelled loading AssetBundle 'Memory'.");
        EXPECT_FALSE(operation->FeedStream(bytes.data(), bytes.size()));
        EXPECT_EQ(operation->GetAssetBundleBlocking(), nullptr);
        operation->Release();
    }
    EXPECT_EQ(MemoryCopies(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AssetBundleLoadFromTest, AnIncompatibleBundleIsRefusedUnlessTheChecksAreOff)
{
    // The crates bundle as a build for another runtime: its compatibility 0.
    DataWriterBundle bundle;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterBundleText(kCratesBundleText, strlen(kCratesBundleText), bundle, error));
    DataWriterObject object;
    ASSERT_TRUE(MakeDataWriterBundleObject(bundle, object, error));
    for (DataWriterMember& field : object.fields)
    {
        if (field.name == "m_RuntimeCompatibility")
            field.value.text = "0";
    }
    bundle.document.objects.push_back(object);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(BuildDataWriterFile(bundle.document, bytes, error)) << error.message;
    m_FirstFile = "CAB-0123456789abcdef0123456789abcdef";
    const std::string path = temp.Path("crates");
    uint32_t crc = 0;
    ASSERT_TRUE(PackDataWriterBundle({{m_FirstFile, std::vector<uint8_t>(bytes.begin(), bytes.end())}},
                                     DataWriterBundleCompression::kLz4, path, crc, error));
    for (bool checks : {true, false})
    {
        LogCapture log;
        if (checks)
            log.Expect(LogType_Error, "The AssetBundle 'crates' could not be loaded because it is not compatible with "
                                      "this newer version of the Oxlen runtime. Rebuild the AssetBundle to fix this "
                                      "error.");
        auto* operation = OXLEN_NEW(AssetBundleLoadFromFileAsyncOperation, kMemDefault)(kMemDefault);
        operation->SetPath(core::string(path.c_str()));
        operation->SetEnableCompatibilityChecks(checks);
        operation->ExecuteSynchronously();
        AssetBundle* loaded = operation->GetAssetBundle();
        EXPECT_EQ(operation->GetResult(), checks ? AssetBundleLoadFromAsyncOperation::kResultIncompatible
                                                 : AssetBundleLoadFromAsyncOperation::kResultSuccess);
        operation->Release();
        EXPECT_EQ(loaded != nullptr, !checks);
        if (loaded != nullptr)
            UnloadAssetBundle(*loaded, true, true);
        ExpectNothingLeft();
    }
}

TEST_F(AssetBundleLoadFromTest, AnArchiveWithoutSerializedFilesIsNoBundle)
{
    ArchiveStorageCreator creator;
    const std::string path = temp.Path("plain");
    ASSERT_TRUE(creator.Initialize(core::string(path.c_str()), false, false, 0));
    ASSERT_TRUE(creator.BeginBlock(kCompressionNone, kCompressionLevelNormal, 1 << 17));
    ASSERT_TRUE(creator.AppendNode("notes.txt", ArchiveStorageHeader::NodeFlags(0), 5));
    ASSERT_TRUE(creator.AppendData("notes", 5));
    ASSERT_TRUE(creator.Finalize(nullptr));
    // Read in place it has no serialized data; streamed, its directory is refused.
    const std::pair<LoadSource, const char*> cases[] = {
        {LoadSource::kFile, "The AssetBundle 'plain' can't be loaded because it doesn't have serialized data."},
        {LoadSource::kMemoryAsync, "The 'Memory' file is not a valid AssetBundle."},
    };
    for (const auto& [source, message] : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, message);
        EXPECT_EQ(Load(source, path, 0), nullptr);
    }
    EXPECT_EQ(MemoryCopies(), 0u);
}

namespace
{
// Managed streams: System.IO.MemoryStream of the running runtime over the bytes.
class AssetBundleLoadFromStreamTest : public AssetBundleLoadFromTest
{
protected:
    void SetUp() override
    {
        AssetBundleLoadFromTest::SetUp();
        // The managed-code manager finds the stream helpers the engine calls; what the start-up
        // reports about the stand-in's assemblies is not this test's.
        LogCapture log;
        ASSERT_TRUE(EnsureNatrunRunning());
        ASSERT_TRUE(LoadScriptingAssemblies(ScriptingTestDataFolder()));
        Make<MonoManager>()->AwakeFromLoad(kDefaultAwakeFromLoad);
        log.Clear();
    }

    // The scripting tests' data folder of the build, beside the persistent manager's fixtures.
    static core::string ScriptingTestDataFolder()
    {
        core::string folder(TestEnvironmentPath("OXLEN_PERSISTENT_FIXTURES"), kMemTempAlloc);
        folder.append("/../../Scripting/TestData");
        return folder;
    }

    static ScriptingObjectPtr MemoryStream(const std::vector<uint8_t>& bytes)
    {
        using namespace NatrunBinding;
        NatrunClass* klass = NatrunTestClasses::CorlibClass("System.IO", "MemoryStream");
        NatrunArray* array = natrun_array_new(NatrunTestClasses::CorlibClass("System", "Byte"), bytes.size());
        if (!bytes.empty())
            memcpy(reinterpret_cast<uint8_t*>(array) + natrun_array_object_header_size(), bytes.data(), bytes.size());
        NatrunObject* stream = natrun_object_new(klass);
        void* arguments[] = {array};
        NatrunException* exception = nullptr;
        natrun_runtime_invoke(natrun_class_get_method_from_name(klass, ".ctor", 1), stream, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        return ScriptingObjectPtr(stream);
    }
};
} // namespace

TEST_F(AssetBundleLoadFromStreamTest, EveryArchiveKindLoadsFromAManagedStreamBothWays)
{
    for (DataWriterBundleCompression kind : {DataWriterBundleCompression::kNone, DataWriterBundleCompression::kLz4,
                                             DataWriterBundleCompression::kLzma})
    {
        const std::string path = temp.Path("crates");
        const uint32_t crc = WriteBundle(path, kind);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        for (bool async : {false, true})
        {
            SCOPED_TRACE(std::string(CompressionName(kind)) + (async ? " async" : ""));
            // A small read buffer: many calls into the stream.
            AssetBundle* bundle = async ? Finish(LoadFromStreamAsyncInternal(MemoryStream(bytes), crc, 1000))
                                        : LoadFromStreamInternal(MemoryStream(bytes), crc, 1000);
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(TextOf(LoadNamedObjectFromAssetBundle(*bundle, "label", nullptr)), "label");
            EXPECT_EQ(bundle->m_OwnedArchivePath.empty(), kind != DataWriterBundleCompression::kLzma);
            UnloadAssetBundle(*bundle, true, true);
            ExpectNothingLeft();
        }
    }
}

TEST_F(AssetBundleLoadFromStreamTest, AnEmptyStreamFailsNamingTheStream)
{
    for (bool async : {false, true})
    {
        LogCapture log;
        log.Expect(LogType_Error, "Failed to read data for the AssetBundle 'IO.Stream'.");
        log.Expect(LogType_Error, "Unable to read header from archive file");
        AssetBundle* bundle = async ? Finish(LoadFromStreamAsyncInternal(MemoryStream({}), 0, 0))
                                    : LoadFromStreamInternal(MemoryStream({}), 0, 0);
        EXPECT_EQ(bundle, nullptr);
    }
    EXPECT_EQ(MemoryCopies(), 0u);
}
