// The folders the player lays out for the engine before it starts, and its data folder's archive.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// The player's exit status; its output goes to a file in the folder.
int RunPlayerWithHome(const TemporaryDirectory& temp, const std::string& options)
{
    const std::string output = temp.Path("player.txt");
    const std::string command = "HOME=" + temp.Path() + " " + TestPlayerPath() + " --bundle " + temp.Path() + " " +
                                options + " > " + output + " 2>&1";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    EXPECT_EQ(status, 0) << ReadRawFile(output);
    return status;
}

TEST(PlayerFolders, DefaultToTheUsersDataFolder)
{
    TemporaryDirectory temp;
    RunPlayerWithHome(temp, "");
    for (const char* folder : {"Library", "Library/Caches", "Documents"})
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path(std::string(".local/share/oxlen3d/") + folder))) << folder;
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

TEST(PlayerFolders, TheDataFolderArchiveIsMountedAtStart)
{
    TemporaryDirectory temp;
    ASSERT_TRUE(std::filesystem::create_directory(temp.Path("Data")));
    const std::string archivePath = temp.Path("Data/data.oxlen3d");
    WriteBinaryFile(archivePath, MakeTestArchive({{"level0", {1, 2, 3}}}, TestBlockKind::Raw, 64).Serialize());
    RunPlayerWithHome(temp, "");
    const std::string printed = ReadRawFile(temp.Path("player.txt"));
    EXPECT_NE(printed.find("Loading player data from " + archivePath + "\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Failed to install Player data archive"), std::string::npos) << printed;
}
} // namespace
