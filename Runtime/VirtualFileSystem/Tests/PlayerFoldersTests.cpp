// The folders the player lays out for the engine before it starts.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Testing/TestEnvironment.h"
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
} // namespace
