// Bundle descriptions: their lines and faults, the bundle object built from the listed assets
// (container in key order, preload closures, dependencies, scene bundles), and the archive packed in
// each compression, read back through the engine's archive reader with its CRC-32.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
const char* const kPropsBundleText = R"(# Two prefabs sharing a component, and a text.
bundle "props"
compression lzma
dependency "shared"
external "archive:/CAB-5678/CAB-5678"
asset "Assets/Props/Ring.prefab" 4
asset "Assets/Props/Cube.prefab" 2
asset "Assets/Props/Cube.prefab" 3

object 2 GameObject
  m_Component: [{component: {file: 0, id: 3}}]
  m_Layer: 0
  m_Name: "Cube"
  m_Tag: 0
  m_IsActive: true
object 3 Component
  m_GameObject: {file: 0, id: 2}
object 4 GameObject
  m_Component: [{component: {file: 1, id: 9}}]
  m_Layer: 0
  m_Name: "Ring"
  m_Tag: 0
  m_IsActive: true
)";

const DataWriterValue& BundleField(const DataWriterObject& object, const std::string& name)
{
    for (const DataWriterMember& member : object.fields)
    {
        if (member.name == name)
            return member.value;
    }
    static const DataWriterValue none;
    ADD_FAILURE() << "no field " << name;
    return none;
}

const DataWriterValue& BundleMember(const DataWriterValue& value, const std::string& name)
{
    for (const DataWriterMember& member : value.members)
    {
        if (member.name == name)
            return member.value;
    }
    static const DataWriterValue none;
    ADD_FAILURE() << "no member " << name;
    return none;
}

// "file:id" of a reference value.
std::string BundleReferenceText(const DataWriterValue& value)
{
    return BundleMember(value, "file").text + ":" + BundleMember(value, "id").text;
}

std::vector<uint8_t> ReadBundleData(ArchiveStorageReader& reader)
{
    std::vector<uint8_t> data(size_t(reader.GetUncompressedSize()));
    uint64_t actual = 0;
    if (!reader.Read(0, data.size(), data.data(), &actual, kFileReadNoFlags) || actual != data.size())
        data.clear();
    return data;
}
} // namespace

TEST(DataWriterBundle, RefusesFaultyDescriptionsNamingTheLine)
{
    struct Case
    {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"compression lz4\nbundle a\n", 1, "a bundle description starts with its \"bundle\" line"},
        {"bundle a\nbundle b\n", 2, "the bundle is already named on line 1"},
        {"bundle\n", 1, "\"bundle\" takes the bundle's name"},
        {"bundle a\ncompression zip\n", 2, "the compression is none, lz4 or lzma, not \"zip\""},
        {"bundle a\ncompression lz4\ncompression none\n", 3, "the compression is already given on line 2"},
        {"bundle a\nasset \"x\"\n", 2, "\"asset\" takes a path and a path id"},
        {"bundle a\nasset \"x\" 0\n", 2, "\"asset\" takes a path and the path id of one of the objects"},
        {"bundle a\nasset \"x\" 7\n", 2, "the asset names path id 7, which the bundle does not hold"},
        {"bundle a\nscene \"Assets/S.oxlen\"\nasset \"x\" 2\n", 3, "a scene bundle lists no assets"},
        {"bundle a\nscene \"S.oxlen\"\n", 2, "the scene path \"S.oxlen\" names no scene file in a folder"},
        {"bundle a\nscene \"Assets/S.oxlen\"\nscene \"Assets/T.oxlen\"\n", 3,
         "a bundle holds one scene; it is given on line 2"},
        {"bundle \"a\nobject 1 Component\n", 1, "the string does not end on its line"},
        {"bundle a\nobject 1 Component\n  m_GameObject: {file: 0, id: 0}\n", 2, "path id 1 is the bundle object's"},
        {"bundle a\nfoo 3\n", 2, "unknown directive \"foo\""},
    };
    for (const Case& c : cases)
    {
        DataWriterBundle bundle;
        DataWriterError error;
        EXPECT_FALSE(ParseDataWriterBundleText(c.text, strlen(c.text), bundle, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(DataWriterBundle, TellsBundleTextsFromOtherTexts)
{
    const std::pair<const char*, bool> cases[] = {
        {"# comment\n\n  bundle \"a\"\n", true}, {"bundle a # name\n", true}, {"format 22\nbundle a\n", false},
        {"bundles a\n", false},                   {"", false},                {"object 1 Component\n", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsDataWriterBundleText(text, strlen(text)), expected) << text;
}

TEST(DataWriterBundle, BuildsTheContainerAndPreloadClosures)
{
    DataWriterBundle bundle;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterBundleText(kPropsBundleText, strlen(kPropsBundleText), bundle, error)) << error.message;
    EXPECT_EQ(bundle.compression, DataWriterBundleCompression::kLzma);
    DataWriterObject object;
    ASSERT_TRUE(MakeDataWriterBundleObject(bundle, object, error));
    EXPECT_EQ(object.pathID, kDataWriterBundleObjectPathID);
    EXPECT_EQ(object.className, "AssetBundle");

    // Keys lower-cased in key order, the cube's two objects under one path; each closure is its
    // object, what it reaches in the file, and the other file's objects it names.
    const DataWriterValue& container = BundleField(object, "m_Container");
    struct Entry
    {
        const char* key;
        const char* asset;
        const char* preloadIndex;
        const char* preloadSize;
    };
    const Entry expected[] = {
        {"assets/props/cube.prefab", "0:2", "0", "2"},
        {"assets/props/cube.prefab", "0:3", "2", "2"},
        {"assets/props/ring.prefab", "0:4", "4", "2"},
    };
    ASSERT_EQ(container.elements.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const DataWriterValue& info = BundleMember(container.elements[i], "second");
        EXPECT_EQ(BundleMember(container.elements[i], "first").text, expected[i].key);
        EXPECT_EQ(BundleReferenceText(BundleMember(info, "asset")), expected[i].asset);
        EXPECT_EQ(BundleMember(info, "preloadIndex").text, expected[i].preloadIndex);
        EXPECT_EQ(BundleMember(info, "preloadSize").text, expected[i].preloadSize);
    }
    std::vector<std::string> table;
    for (const DataWriterValue& reference : BundleField(object, "m_PreloadTable").elements)
        table.push_back(BundleReferenceText(reference));
    EXPECT_EQ(table, (std::vector<std::string>{"0:2", "0:3", "0:2", "0:3", "0:4", "1:9"}));

    ASSERT_EQ(BundleField(object, "m_Dependencies").elements.size(), 1u);
    EXPECT_EQ(BundleField(object, "m_Dependencies").elements[0].text, "shared");
    EXPECT_EQ(BundleField(object, "m_AssetBundleName").text, "props");
    EXPECT_FALSE(BundleField(object, "m_IsStreamedSceneAssetBundle").boolean);
    EXPECT_EQ(BundleField(object, "m_PathFlags").text, "7");
    EXPECT_NE(BundleField(object, "m_RuntimeCompatibility").text, "0");
}

TEST(DataWriterBundle, SceneBundleListsItsSceneAlone)
{
    const std::string text = "bundle extra\nscene \"Assets/Scenes/Extra.oxlen\"\n";
    DataWriterBundle bundle;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterBundleText(text.data(), text.size(), bundle, error)) << error.message;
    DataWriterObject object;
    ASSERT_TRUE(MakeDataWriterBundleObject(bundle, object, error));
    const DataWriterValue& container = BundleField(object, "m_Container");
    ASSERT_EQ(container.elements.size(), 1u);
    EXPECT_EQ(BundleMember(container.elements[0], "first").text, "assets/scenes/extra.oxlen");
    EXPECT_TRUE(BundleField(object, "m_IsStreamedSceneAssetBundle").boolean);
    EXPECT_TRUE(BundleField(object, "m_PreloadTable").elements.empty());
}

// Archives are written through the engine's file system.
class DataWriterBundleArchiveTest : public DataWriterTest
{
protected:
    void SetUp() override
    {
        DataWriterTest::SetUp();
        FileSystem::Start();
    }
    void TearDown() override
    {
        FileSystem::Shutdown();
        DataWriterTest::TearDown();
    }
};

TEST_F(DataWriterBundleArchiveTest, PacksEveryCompressionReadableWithItsCrc)
{
    TemporaryDirectory folder;
    const std::vector<DataWriterBundleFile> files = {
        {"CAB-0123", std::vector<uint8_t>(300000, 7)},
        {"CAB-0123.resS", std::vector<uint8_t>{1, 2, 3, 4, 5}},
    };
    std::vector<uint8_t> data = files[0].bytes;
    data.insert(data.end(), files[1].bytes.begin(), files[1].bytes.end());
    const uint32_t expectedCrc = CRCDone(CRCFeed(CRCBegin(), data.data(), data.size()));
    const std::pair<DataWriterBundleCompression, bool> kinds[] = {
        {DataWriterBundleCompression::kNone, false},
        {DataWriterBundleCompression::kLz4, false},
        {DataWriterBundleCompression::kLzma, true},
    };
    for (const auto& [compression, streamed] : kinds)
    {
        const std::string path = folder.Path("bundle" + std::to_string(int(compression)));
        uint32_t crc = 0;
        DataWriterError error;
        ASSERT_TRUE(PackDataWriterBundle(files, compression, path, crc, error)) << error.message;
        EXPECT_EQ(crc, expectedCrc);
        ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        ASSERT_EQ(reader->Initialize(core::string(path.c_str()), 0), 0);
        EXPECT_EQ(reader->HasStreamBlocks(), streamed);
        const auto& nodes = reader->GetDirectory().nodes;
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(std::string(nodes[1].path.c_str()), "CAB-0123.resS");
        EXPECT_EQ(nodes[1].offset, files[0].bytes.size());
        EXPECT_EQ(nodes[0].flags, uint32_t(ArchiveStorageHeader::kNodeSerializedFile));
        EXPECT_EQ(ReadBundleData(*reader), data);
        reader->Release();
    }
}

TEST_F(DataWriterBundleArchiveTest, NamesTheFilesAsTheBuildDoes)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {kPropsBundleText, {"CAB-"}},
        {"bundle extra\nscene \"Assets/Scenes/Extra.oxlen\"\nobject 1 GameObject\n  m_Component: []\n"
         "  m_Layer: 0\n  m_Name: \"Root\"\n  m_Tag: 0\n  m_IsActive: true\n",
         {"BuildPlayer-Extra.sharedAssets", "BuildPlayer-Extra"}},
    };
    for (const Case& c : cases)
    {
        DataWriterBundle bundle;
        DataWriterError error;
        ASSERT_TRUE(ParseDataWriterBundleText(c.text.data(), c.text.size(), bundle, error)) << error.message;
        std::vector<DataWriterBundleFile> files;
        ASSERT_TRUE(BuildDataWriterBundleFiles(bundle, files, error)) << error.line << ": " << error.message;
        ASSERT_EQ(files.size(), c.names.size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(files[i].name.substr(0, c.names[i].size()), c.names[i]);
        EXPECT_FALSE(files[0].bytes.empty());
    }
    // The hash of the bundle's name: 32 hexadecimal digits after "CAB-".
    DataWriterBundle props;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterBundleText(kPropsBundleText, strlen(kPropsBundleText), props, error));
    std::vector<DataWriterBundleFile> files;
    ASSERT_TRUE(BuildDataWriterBundleFiles(props, files, error));
    EXPECT_EQ(files[0].name.size(), 4u + 32u);
    EXPECT_EQ(files[0].name.find_first_not_of("0123456789abcdef", 4), std::string::npos);
}

TEST(DataWriterBundleTool, PrintsTheCrcOrReportsTheFaultAndWritesNothing)
{
    TemporaryDirectory temp;
    const std::string tool = std::string(TestEnvironmentPath("OXLEN_DATAWRITER_DIR")) + "/oxlen-datawriter";
    struct Case
    {
        std::string text;
        int exitStatus;
        std::string output;
    };
    const Case cases[] = {
        {kPropsBundleText, 0, ": CRC-32 "},
        {"bundle a\nasset \"x\" 2\nobject 2 Component\n  m_GameObject: {file: 0, id: 5}\n", 1,
         ":4: the reference names path id 5, which this file does not hold\n"},
    };
    for (const Case& c : cases)
    {
        const std::string input = temp.Path("bundle.txt");
        const std::string output = temp.Path("bundle");
        WriteRawFile(input, c.text);
        const std::string command =
            tool + " '" + input + "' '" + output + "' > '" + temp.Path("out.txt") + "' 2>&1";
        int status = -1;
        RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitStatus);
        const std::string printed = ReadRawFile(temp.Path("out.txt"));
        EXPECT_NE(printed.find(c.output), std::string::npos) << printed;
        EXPECT_EQ(RawExists(output), c.exitStatus == 0);
        std::filesystem::remove(output);
    }
}
