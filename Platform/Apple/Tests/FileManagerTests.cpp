#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/FileManager.h"
#include "External/platkit/Tests/TemporaryDirectory.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"

using namespace apple;

namespace
{
// A sandbox home and a folder beside it, outside the sandbox, each with a file.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Home = m_Root.File("home");
        m_Outside = m_Root.File("outside");
        ASSERT_EQ(mkdir(m_Home.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(m_Outside.c_str(), 0755), 0);
        WriteAppleTestFile(m_Outside + "/keep.txt", "precious");
        ASSERT_TRUE(m_Files.SetSandboxHome(m_Home.c_str()));
    }

    bool Exists(const std::string& path) const { return access(path.c_str(), F_OK) == 0; }

    TemporaryDirectory m_Root;
    FileManager m_Files;
    std::string m_Home;
    std::string m_Outside;
};
} // namespace

TEST_F(FileManagerTest, RemovesOnlyInsideTheSandboxHome)
{
    const std::string outsideFile = m_Outside + "/keep.txt";
    const struct
    {
        std::string path;
        const char* why;
    } refused[] = {
        {outsideFile, "a file beside the home"},
        {m_Home, "the home itself"},
        {m_Home + "/", "the home with a slash"},
        {m_Home + "/..", "the home's parent"},
        {m_Home + "/../outside/keep.txt", "a way out through the parent"},
        {"/", "the root"},
        {"", "no path"},
    };
    for (const auto& test : refused)
    {
        std::string error;
        EXPECT_FALSE(m_Files.RemoveItem(test.path.c_str(), error)) << test.why;
        EXPECT_FALSE(error.empty()) << test.why;
    }
    EXPECT_TRUE(Exists(outsideFile));
    EXPECT_TRUE(Exists(m_Home));

    std::string error;
    FileManager homeless;
    EXPECT_FALSE(homeless.RemoveItem(outsideFile.c_str(), error)) << "without a home nothing is removed";
    EXPECT_EQ(error, "refusing to remove " + outsideFile + ": it is not inside the application's sandbox");
    EXPECT_FALSE(m_Files.RemoveItem(nullptr, error));
}

TEST_F(FileManagerTest, RemovingLinksNeverTouchesTheirTargets)
{
    // A link in the home to the outside folder, and a folder in the home holding another such link.
    ASSERT_EQ(symlink(m_Outside.c_str(), (m_Home + "/link").c_str()), 0);
    ASSERT_TRUE(m_Files.CreateDirectory((m_Home + "/Caches/Deep").c_str(), true));
    WriteAppleTestFile(m_Home + "/Caches/Deep/file", "x");
    ASSERT_EQ(symlink(m_Outside.c_str(), (m_Home + "/Caches/Deep/link").c_str()), 0);

    std::string error;
    EXPECT_FALSE(m_Files.RemoveItem((m_Home + "/link/keep.txt").c_str(), error))
        << "a path through a link that leaves the home";
    EXPECT_TRUE(m_Files.RemoveItem((m_Home + "/link").c_str(), error)) << error;
    EXPECT_TRUE(m_Files.RemoveItem((m_Home + "/Caches").c_str(), error)) << error;
    EXPECT_FALSE(Exists(m_Home + "/link"));
    EXPECT_FALSE(Exists(m_Home + "/Caches"));
    EXPECT_TRUE(Exists(m_Outside + "/keep.txt"));

    EXPECT_FALSE(m_Files.RemoveItem((m_Home + "/gone").c_str(), error)) << "nothing to remove";
    EXPECT_NE(error.find("cannot remove"), std::string::npos);
}

TEST_F(FileManagerTest, ListsCreatesAndMeasures)
{
    EXPECT_FALSE(m_Files.SetSandboxHome(m_Root.File("missing").c_str()));
    EXPECT_FALSE(m_Files.SetSandboxHome("/")) << "the whole system is no sandbox";
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(m_Home.c_str(), resolved), nullptr);
    EXPECT_EQ(m_Files.GetSandboxHome(), resolved) << "a refused home keeps the previous one";

    ASSERT_TRUE(m_Files.CreateDirectory((m_Home + "/a/b/c").c_str(), true));
    EXPECT_FALSE(m_Files.CreateDirectory((m_Home + "/x/y").c_str(), false));
    WriteAppleTestFile(m_Home + "/a/file", "12345");
    bool isDirectory = true;
    EXPECT_TRUE(m_Files.FileExists((m_Home + "/a/file").c_str(), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(m_Files.CreateDirectory((m_Home + "/a/file").c_str(), true)) << "a file is in the way";
    EXPECT_EQ(m_Files.GetFileSize((m_Home + "/a/file").c_str()), 5);
    EXPECT_EQ(m_Files.GetFileSize((m_Home + "/a").c_str()), -1);
    EXPECT_EQ(m_Files.GetFileSize((m_Home + "/none").c_str()), -1);

    Ref<Array> names = m_Files.GetContentsOfDirectory((m_Home + "/a").c_str());
    ASSERT_TRUE(names);
    ASSERT_EQ(names->GetCount(), 2u);
    const std::string first = DynamicCast<String>(names->GetAt(0))->GetUTF8();
    const std::string second = DynamicCast<String>(names->GetAt(1))->GetUTF8();
    EXPECT_TRUE((first == "b" && second == "file") || (first == "file" && second == "b"));
    EXPECT_FALSE(m_Files.GetContentsOfDirectory((m_Home + "/none").c_str()));
}
