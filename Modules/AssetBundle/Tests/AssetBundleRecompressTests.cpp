// Rewriting bundle files into another compression: every input form into each target, the CRC
// check (also of a copy), targets that must not be touched (a loaded bundle's file, a folder, a
// link, a file that is no archive), unreadable input, unsupported compressions, and the names and
// mount prefixes of bundle files.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromEntryPoints.h"
#include "Modules/AssetBundle/AssetBundleLoadFromPrefix.h"
#include "Modules/AssetBundle/AssetBundleRecompressOperation.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
typedef AssetBundleLoadFromAsyncOperation Load;

const char* const kRecompressBundleText = R"(bundle "barrels"
asset "Assets/Barrels/note.txt" 2
object 2 TextAsset
  m_Name: "note"
  m_Script: "flammable"
)";
// Other serialized files, so that this archive's files are never the loaded ones.
const char* const kOtherRecompressBundleText = R"(bundle "kegs"
asset "Assets/Kegs/note.txt" 2
object 2 TextAsset
  m_Name: "keg"
  m_Script: "empty"
)";

class AssetBundleRecompressTest : public AssetBundleTest
{
protected:
    // The archive of the bundle text in the compression at the path; its CRC-32.
    static uint32_t WriteRecompressBundle(const std::string& path, DataWriterBundleCompression compression,
                                          const char* text = kRecompressBundleText)
    {
        DataWriterBundle bundle;
        DataWriterError error;
        std::vector<DataWriterBundleFile> files;
        uint32_t crc = 0;
        EXPECT_TRUE(ParseDataWriterBundleText(text, strlen(text), bundle, error))
            << error.message;
        EXPECT_TRUE(BuildDataWriterBundleFiles(bundle, files, error)) << error.message;
        EXPECT_TRUE(PackDataWriterBundle(files, compression, path, crc, error)) << error.message;
        return crc;
    }

    // Runs the recompression to its end, with the completion notification delivered; the result, and
    // whether the notification came (seen through the waiting coroutine's clean-up).
    static Load::AssetBundleLoadResult Recompress(const std::string& input, const std::string& output,
                                                  CompressionType type, uint32_t crc, bool* notified = nullptr)
    {
        BuildCompression method;
        method.compression = type;
        AssetBundleRecompressOperation* operation = RecompressAssetBundleAsync(
            core::string(input.c_str()), core::string(output.c_str()), method, crc, kNormalPriority);
        EXPECT_NE(operation, nullptr);
        if (operation == nullptr)
            return Load::kResultCancelled;
        if (notified != nullptr)
        {
            operation->SetCoroutineCallback(nullptr, nullptr, notified,
                                            [](void* flag) { *static_cast<bool*>(flag) = true; });
        }
        // Every other reference (the job's, the notification's) goes when its work is done.
        while (!operation->IsDone() || operation->GetRefCount() > 1)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::yield();
        }
        if (notified != nullptr)
        {
            // What runs now is the clean-up of an operation that goes, not a notification.
            const bool came = *notified;
            operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
            *notified = came;
        }
        const Load::AssetBundleLoadResult result = operation->GetResult();
        EXPECT_EQ(operation->GetSuccess(), result == Load::kResultSuccess);
        if (result == Load::kResultSuccess)
            EXPECT_EQ(operation->GetProgress(), 1.0f);
        EXPECT_EQ(std::string(operation->GetResultStr().c_str()),
                  std::string(Load::GetResultStr(result, input.c_str()).c_str()));
        operation->Release();
        return result;
    }

    // The bundle at the path loads and holds its text asset; whether its blocks are compressed.
    static void ExpectLoadable(const std::string& path, bool compressed)
    {
        AssetBundle* bundle = LoadFromFile(core::string(path.c_str()), 0, 0);
        ASSERT_NE(bundle, nullptr) << path;
        EXPECT_EQ(bundle->m_Container.size(), 1u);
        const auto& blocks = bundle->m_ArchiveReader->GetBlocksInfo().blocks;
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ((blocks[0].flags & ArchiveStorageHeader::kBlockCompressionMask) != kCompressionNone, compressed) << path;
        UnloadAssetBundle(*bundle, true, true);
    }
};

TEST_F(AssetBundleRecompressTest, EveryFormBecomesEachTargetWithTheTemporaryFileGone)
{
    struct Case
    {
        DataWriterBundleCompression input;
        CompressionType target;
        bool withCrc;
    };
    const Case cases[] = {
        {DataWriterBundleCompression::kLzma, kCompressionLz4, true},
        {DataWriterBundleCompression::kLzma, kCompressionNone, false},
        {DataWriterBundleCompression::kNone, kCompressionLz4, true},
        // Already in the target form: copied unchanged, and still checked against the CRC.
        {DataWriterBundleCompression::kLz4, kCompressionLz4, true},
        {DataWriterBundleCompression::kNone, kCompressionNone, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.input) << " to " << int(c.target));
        const std::string input = temp.Path("input");
        const std::string output = temp.Path("output");
        const uint32_t crc = WriteRecompressBundle(input, c.input);
        bool notified = false;
        LogCapture log;
        EXPECT_EQ(Recompress(input, output, c.target, c.withCrc ? crc : 0, &notified), Load::kResultSuccess);
        EXPECT_TRUE(notified);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
        ExpectLoadable(output, c.target != kCompressionNone);
    }
}

TEST_F(AssetBundleRecompressTest, AWrongCrcFailsAndLeavesTheOutputAlone)
{
    for (DataWriterBundleCompression input : {DataWriterBundleCompression::kLzma, DataWriterBundleCompression::kLz4})
    {
        SCOPED_TRACE(int(input));
        const std::string inputPath = temp.Path("input");
        const std::string output = temp.Path("output");
        const uint32_t crc = WriteRecompressBundle(inputPath, input);
        WriteRecompressBundle(output, DataWriterBundleCompression::kNone);
        const std::string before = ReadRawFile(output);
        bool notified = false;
        EXPECT_EQ(Recompress(inputPath, output, kCompressionLz4, crc + 1, &notified), Load::kResultCrcMismatch);
        EXPECT_FALSE(notified);
        EXPECT_TRUE(ReadRawFile(output) == before) << "the output was replaced";
        EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
    }
}

TEST_F(AssetBundleRecompressTest, ProtectedTargetsAreNeverTouched)
{
    const std::string input = temp.Path("input");
    WriteRecompressBundle(input, DataWriterBundleCompression::kLzma);
    const std::string loaded = temp.Path("loaded");
    WriteRecompressBundle(loaded, DataWriterBundleCompression::kLz4);
    AssetBundle* bundle = LoadFromFile(core::string(loaded.c_str()), 0, 0);
    ASSERT_NE(bundle, nullptr);
    const std::string loadedBytes = ReadRawFile(loaded);

    const std::string folder = temp.Path("folder");
    std::filesystem::create_directory(folder);
    WriteRawFile(folder + "/canary", "canary");
    const std::string canary = temp.Path("canary");
    WriteRecompressBundle(canary, DataWriterBundleCompression::kNone, kOtherRecompressBundleText);
    const std::string canaryBytes = ReadRawFile(canary);
    const std::string link = temp.Path("link");
    std::filesystem::create_symlink(canary, link);
    const std::string foreign = temp.Path("foreign");
    WriteRawFile(foreign, "not an archive");

    struct Case
    {
        std::string output;
        Load::AssetBundleLoadResult result;
    };
    const Case cases[] = {
        {loaded, Load::kResultTargetIsLoaded},
        // The same file named another way.
        {temp.Path("folder/../loaded"), Load::kResultTargetIsLoaded},
        {folder, Load::kResultTargetNotAnArchive},
        {foreign, Load::kResultTargetNotAnArchive},
        {link, Load::kResultDeleteTargetFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(Recompress(input, c.output, kCompressionLz4, 0), c.result);
        EXPECT_FALSE(std::filesystem::exists(c.output + ".tmp"));
    }
    EXPECT_EQ(ReadRawFile(loaded), loadedBytes);
    EXPECT_EQ(ReadRawFile(folder + "/canary"), "canary");
    EXPECT_EQ(ReadRawFile(canary), canaryBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadRawFile(foreign), "not an archive");
    UnloadAssetBundle(*bundle, true, true);
}

TEST_F(AssetBundleRecompressTest, InputWithoutDataFailsToReadAndCreatesNothing)
{
    WriteRawFile(temp.Path("empty"), "");
    const std::string output = temp.Path("output");
    for (const std::string& input : {temp.Path("empty"), temp.Path("missing")})
    {
        SCOPED_TRACE(input);
        LogCapture log;
        EXPECT_EQ(Recompress(input, output, kCompressionLz4, 0), Load::kResultReadFailed);
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
    }
}

TEST_F(AssetBundleRecompressTest, OnlyUncompressedAndLz4AreTargets)
{
    for (CompressionType type : {kCompressionLzma, kCompressionLz4HC})
    {
        LogCapture log;
        const std::string message =
            "The selected Compression Method " + std::to_string(int(type)) + " cannot be used for Recompression";
        log.Expect(LogType_Error, message);
        BuildCompression method;
        method.compression = type;
        EXPECT_EQ(RecompressAssetBundleAsync(core::string(temp.Path("in").c_str()),
                                             core::string(temp.Path("out").c_str()), method, 0, kNormalPriority),
                  nullptr);
    }
}

TEST(AssetBundlePrefix, BundleFileNamesAndTheirPrefixes)
{
    struct Case
    {
        const char* name;
        bool isBundleFile;
        const char* absolutePrefix;
    };
    const Case cases[] = {
        {"CAB-0a1b", true, "archive:/CAB-0a1b/"},
        {"CAB-0a1b.resS", true, "archive:/CAB-0a1b/"},
        {"BuildPlayer-Scene1", true, "archive:/BuildPlayer-Scene1/"},
        {"CustomAssetBundle-7", true, "archive:/CustomAssetBundle-7/"},
        // Case-sensitive.
        {"cab-0a1b", false, "archive:/"},
        {"level0", false, "archive:/"},
        {"data.bin", false, "archive:/"},
        {"", false, "archive:/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAssetBundleFilename(core::string(c.name)), c.isBundleFile);
        EXPECT_EQ(std::string(GetAbsoluteAssetBundlePrefix(core::string(c.name)).c_str()), c.absolutePrefix);
    }
    // Only the last path component names the prefix.
    EXPECT_EQ(std::string(GetAssetBundlePrefix(core::string("folder.x/CAB-ff.resource")).c_str()), "CAB-ff/");
    EXPECT_EQ(std::string(GetAssetBundlePrefix(core::string("CAB-dir/data.bin")).c_str()), "");
}
} // namespace
