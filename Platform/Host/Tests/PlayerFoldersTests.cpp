// The player's sandbox home: a temporary one is made under TMPDIR and removed, links inside it not
// followed; a home of the options stays.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"
#include "Platform/Host/PlayerFolders.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class SandboxHomeTest : public testing::Test
{
protected:
    SandboxHomeTest() { setenv("TMPDIR", temp.Path().c_str(), 1); }
    ~SandboxHomeTest() override
    {
        RemoveTemporaryHome();
        unsetenv("TMPDIR");
    }

    TemporaryDirectory temp;
};
} // namespace

TEST_F(SandboxHomeTest, ATemporaryHomeHoldsTheFoldersAndGoesWithoutFollowingLinks)
{
    ASSERT_TRUE(InstallPlayerFolders(temp.Path().c_str(), {}));
    const std::string home = GetTemporaryHome();
    ASSERT_EQ(home.rfind(temp.Path() + "/oxlen-home-", 0), 0u) << home;
    EXPECT_EQ(std::string(OxlenDataBundleDir()), temp.Path());
    EXPECT_EQ(std::string(OxlenDocumentsDir()), home + "/Documents");
    EXPECT_EQ(std::string(OxlenLibraryDir()), home + "/Library");
    EXPECT_EQ(std::string(OxlenCachesDir()), home + "/Library/Caches");
    for (const char* folder : {"/Documents", "/Library/Caches"})
        EXPECT_TRUE(std::filesystem::is_directory(home + folder)) << folder;

    std::filesystem::create_directory(temp.Path("outside"));
    WriteRawFile(temp.Path("outside/kept.txt"), "kept");
    std::filesystem::create_directory_symlink(temp.Path("outside"), home + "/Documents/link");
    WriteRawFile(home + "/Library/Caches/cache.txt", "cache");
    RemoveTemporaryHome();
    EXPECT_FALSE(RawExists(home));
    EXPECT_EQ(ReadRawFile(temp.Path("outside/kept.txt")), "kept");
    EXPECT_STREQ(GetTemporaryHome(), "");
}

TEST_F(SandboxHomeTest, AHomeOfTheOptionsIsUsedAndKept)
{
    const std::string home = temp.Path("home");
    PlayerFolderOptions options;
    options.home = home.c_str();
    ASSERT_TRUE(InstallPlayerFolders(temp.Path().c_str(), options));
    EXPECT_STREQ(GetTemporaryHome(), "");
    EXPECT_EQ(std::string(OxlenCachesDir()), home + "/Library/Caches");
    // The platform's services see the same application.
    EXPECT_EQ(apple::FileManager::GetDefault().GetSandboxHome(), home);
    EXPECT_EQ(apple::Bundle::GetMain()->GetBundlePath(), temp.Path());
    RemoveTemporaryHome();
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Library/Caches"));
}
