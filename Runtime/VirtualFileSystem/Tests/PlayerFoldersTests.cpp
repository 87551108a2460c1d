// The folders the player lays out for the engine before it starts, and its data folder's archive.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// The player's exit status; its output goes to a file in the folder.
int RunPlayerWithHome(const TemporaryDirectory& temp, const std::string& options,
                      const std::string& bundle = TestEmptyGameBundle())
{
    const std::string output = temp.Path("player.txt");
    const std::string command = "HOME=" + temp.Path() + " " + TestPlayerPath() + " --bundle " + bundle + " " +
                                options + " > " + output + " 2>&1";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    EXPECT_EQ(status, 0) << ReadRawFile(output);
    return status;
}

// A run of its own leaves nothing in the user's folders: its sandbox home is temporary.
TEST(PlayerFolders, DefaultToATemporaryHomeOutsideTheUsersFolders)
{
    TemporaryDirectory temp;
    RunPlayerWithHome(temp, "");
    EXPECT_FALSE(RawExists(temp.Path(".local")));
    EXPECT_FALSE(RawExists(temp.Path(".config")));
}

TEST(PlayerFolders, AreCreatedWhereTheOptionsSay)
{
    TemporaryDirectory temp;
    RunPlayerWithHome(temp, "--library " + temp.Path("lib") + " --caches " + temp.Path("cache") + " --documents " +
                                temp.Path("docs"));
    for (const char* folder : {"lib", "cache", "docs"})
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path(folder))) << folder;
    EXPECT_FALSE(RawExists(temp.Path(".local")));
}

// The empty game packed into the archive alone: the player starts from what the archive holds.
TEST(PlayerFolders, TheDataFolderArchiveIsMountedAtStart)
{
    TemporaryDirectory temp;
    ASSERT_TRUE(std::filesystem::create_directory(temp.Path("Data")));
    const std::string archivePath = temp.Path("Data/data.oxlen3d");
    std::vector<TestFile> files;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "Managed/ScriptingAssemblies.json"})
    {
        const std::string bytes = ReadRawFile(TestEmptyGameBundle() + "/Data/" + name);
        files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    WriteBinaryFile(archivePath, MakeTestArchive(files, TestBlockKind::Raw, 64).Serialize());
    RunPlayerWithHome(temp, "", temp.Path());
    const std::string printed = ReadRawFile(temp.Path("player.txt"));
    EXPECT_NE(printed.find("Loading player data from " + archivePath + "\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Failed to install Player data archive"), std::string::npos) << printed;
}
} // namespace
