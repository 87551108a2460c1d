// Content sets: several files and their resource side files from one text, errors naming the line
// of the whole text, and the tool's content mode writing them into a folder.
#include "Tools/DataWriter/DataWriterContent.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
// A scene-like file with one dependency slot and one global-table reference, the dependency it
// names, and a resource of each kind.
const char kContentSetText[] = R"(# two content files
content "main.content"
resource "resG" "abc"
resource "resS" size 300
external "dep.content"
external "sharedassets0.assets" guid 0123456789abcdef0123456789abcdef type 2
object 1 GameObject
  m_Component: [{component: {file: 0, id: 2}}]
  m_Layer: 0
  m_Name: "Root"
  m_Tag: 0
  m_IsActive: true
object 2 Component
  m_GameObject: {file: 0, id: 1}

content "sub/dep.content"
object 7 Component
  m_GameObject: {file: 0, id: 0}
)";

// The externals of a built file, by path and whether they carry a GUID.
std::vector<std::pair<std::string, bool>> ContentExternals(const std::string& bytes)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    SerializedFileHeader header;
    EXPECT_EQ(ReadSerializedFileHeader(data, bytes.size(), header), kSerializedFileHeaderValid);
    SerializedFileLayout layout;
    EXPECT_TRUE(ComputeSerializedFileLayout(header, 0, bytes.size(), layout));
    SerializedFileMetadata metadata(kMemTempAlloc);
    EXPECT_EQ(ReadSerializedFileMetadata(data + layout.m_MetadataOffset, size_t(layout.m_MetadataSize),
                                         header.m_Version, false, layout, metadata),
              kSerializedFileMetadataValid);
    std::vector<std::pair<std::string, bool>> externals;
    for (const FileIdentifier& external : metadata.m_Externals)
        externals.push_back({external.pathName.c_str(), external.guid.IsValid()});
    return externals;
}

class DataWriterContentTest : public DataWriterTest
{
};

TEST_F(DataWriterContentTest, ASetBuildsEachFileWithItsSlotsAndItsResourceFiles)
{
    DataWriterContentSet set;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterContentText(kContentSetText, sizeof(kContentSetText) - 1, set, error))
        << error.line << ": " << error.message;
    std::vector<DataWriterOutputFile> files;
    ASSERT_TRUE(BuildDataWriterContentSet(set, files, error)) << error.line << ": " << error.message;

    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].path, "main.content");
    EXPECT_EQ(files[1].path, "sub/dep.content");
    EXPECT_EQ(files[2].path, "main.content.resG");
    EXPECT_EQ(files[2].bytes, "abc");
    EXPECT_EQ(files[3].path, "main.content.resS");
    ASSERT_EQ(files[3].bytes.size(), 300u);
    EXPECT_EQ(uint8_t(files[3].bytes[299]), 299 % 251);
    EXPECT_EQ(ContentExternals(files[0].bytes),
              (std::vector<std::pair<std::string, bool>>{{"dep.content", false}, {"sharedassets0.assets", true}}));
    EXPECT_TRUE(ContentExternals(files[1].bytes).empty());
    ASSERT_EQ(set.files[1].document.objects.size(), 1u);
    EXPECT_EQ(set.files[1].document.objects[0].line, 17);
}

TEST_F(DataWriterContentTest, FaultsNameTheLineOfTheWholeText)
{
    const struct
    {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"object 1 Component\n", 1, "expected \"content\" before the first file's text"},
        {"resource \"resG\" \"x\"\n", 1, "resource: outside a content file"},
        {"content \"a\"\ncontent \"a\"\n", 2, "content: \"a\" is already a file of the set"},
        {"content \"../up\"\n", 1, "content: expected a relative path in quotes"},
        {"content \"/abs\"\n", 1, "content: expected a relative path in quotes"},
        {"content a\n", 1, "content: expected a relative path in quotes"},
        {"content \"a\"\nresource \"resG\"\n", 2, "resource: expected its bytes in quotes or \"size\" and a count"},
        {"content \"a\"\nresource \"resG\" size 2000000000\n", 2, "resource: expected a byte count up to 1 GiB"},
        {"content \"a\"\nresource \"\" \"x\"\n", 2, "resource: expected an extension in quotes"},
        {"content \"a\"\nresource \"resG\" \"x\" y\n", 2, "resource: unexpected text after the bytes"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        DataWriterContentSet set;
        DataWriterError error;
        EXPECT_FALSE(ParseDataWriterContentText(test.text, strlen(test.text), set, error));
        EXPECT_EQ(error.line, test.line);
        EXPECT_EQ(error.message, test.message);
    }

    // A fault inside the second file's text names its line in the whole text.
    const char text[] = "content \"a\"\nobject 1 GameObject\n  m_Layer: 0\n  m_Component: []\n  m_Name: \"\"\n"
                        "  m_Tag: 0\n  m_IsActive: true\ncontent \"b\"\n\nobject 2 Component\n  m_Wrong: 1\n";
    DataWriterContentSet set;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterContentText(text, sizeof(text) - 1, set, error)) << error.message;
    std::vector<DataWriterOutputFile> files;
    EXPECT_FALSE(BuildDataWriterContentSet(set, files, error));
    EXPECT_EQ(error.line, 11);
}

TEST(DataWriterContentTool, WritesTheSetIntoTheFolderOrReportsTheFault)
{
    TemporaryDirectory temp;
    const std::string tool = std::string(TestEnvironmentPath("OXLEN_DATAWRITER_DIR")) + "/oxlen-datawriter";
    WriteRawFile(temp.Path("set.txt"), kContentSetText);
    WriteRawFile(temp.Path("bad.txt"), "content \"x\"\nresource \"resG\"\n");
    const auto run = [&](const std::string& input, const std::string& folder) {
        const std::string command =
            tool + " --content '" + input + "' '" + folder + "' 2> '" + temp.Path("errors.txt") + "'";
        int status = -1;
        RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    EXPECT_EQ(run(temp.Path("set.txt"), temp.Path("out")), 0);
    EXPECT_EQ(ReadRawFile(temp.Path("out/main.content.resG")), "abc");
    EXPECT_FALSE(ReadRawFile(temp.Path("out/sub/dep.content")).empty());

    EXPECT_EQ(run(temp.Path("bad.txt"), temp.Path("bad")), 1);
    EXPECT_EQ(ReadRawFile(temp.Path("errors.txt")),
              temp.Path("bad.txt") + ":2: resource: expected its bytes in quotes or \"size\" and a count\n");
    EXPECT_EQ(run("only-one-argument", ""), 1);
}
} // namespace
