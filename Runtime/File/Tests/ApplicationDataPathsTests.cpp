// The application's data paths over the folders the host reports, in a temporary folder.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
std::string DataPathText(const core::string& path)
{
    return std::string(path.c_str(), path.size());
}

class ApplicationDataPathsTest : public FileSystemTest
{
protected:
    ~ApplicationDataPathsTest() override { SetHostFolders(nullptr, nullptr, nullptr, nullptr); }

    void SetUserFolders(const std::string& caches, const std::string& documents)
    {
        ASSERT_TRUE(SetHostFolders(temp.Path("bundle").c_str(), temp.Path("Library").c_str(), caches.c_str(),
                                   documents.c_str()));
    }
};

TEST_F(ApplicationDataPathsTest, TheDataFoldersLieInTheApplicationFolder)
{
    for (const std::string& bundle : {std::string(temp.Path("bundle")), temp.Path("bundle") + "/"})
    {
        SCOPED_TRACE(bundle);
        ASSERT_TRUE(SetHostFolders(bundle.c_str(), nullptr, nullptr, nullptr));
        EXPECT_EQ(DataPathText(GetAppDataPath()), temp.Path("bundle/Data"));
        EXPECT_EQ(DataPathText(GetStreamingAssetsPath()), temp.Path("bundle/Data/Raw"));
    }
}

TEST_F(ApplicationDataPathsTest, TheUserFoldersAreTheHostsOwnCreatedWhenMissing)
{
    WriteRawFile(temp.Path("file"), "not a folder");
    const struct
    {
        const char* name;
        std::function<core::string()> path;
        bool persistent;
    } kinds[] = {
        {"persistent data", &GetPersistentDataPathApplicationSpecific, true},
        {"temporary cache", &GetTemporaryCachePathApplicationSpecific, false},
    };
    const struct
    {
        const char* name;
        std::string folder;
        std::string expected;
    } cases[] = {
        {"existing", temp.Path(), temp.Path()},
        {"missing with its parents", temp.Path("a/b/c"), temp.Path("a/b/c")},
        {"below a file", temp.Path("file/c"), ""},
    };
    for (const auto& kind : kinds)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            std::filesystem::remove_all(temp.Path("a"));
            SetUserFolders(kind.persistent ? temp.Path("unused") : c.folder,
                           kind.persistent ? c.folder : temp.Path("unused"));
            EXPECT_EQ(DataPathText(kind.path()), c.expected);
            EXPECT_EQ(std::filesystem::is_directory(c.folder), !c.expected.empty());
        }
    }
    EXPECT_FALSE(RawExists(temp.Path("unused")));
}

TEST_F(ApplicationDataPathsTest, TheCacheIdentifierIsShared)
{
    EXPECT_EQ(DataPathText(GetDefaultApplicationIdentifierForCache()), "Shared");
    for (PathVersion version : {kPathVersion1, kPathVersion2, kPathVersion3})
    {
        EXPECT_EQ(DataPathText(GetDefaultApplicationIdentifierForCacheForVersion(version)), "Shared");
        EXPECT_EQ(DataPathText(GetApplicationSpecificDataPathAppendixForVersion(version)), "");
    }
}

// The file system is not started here: any use of it would be fatal.
TEST(ApplicationDataPaths, AnEmptyHostFolderGivesNothingWithoutTouchingTheFileSystem)
{
    ASSERT_TRUE(SetHostFolders(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(DataPathText(GetPersistentDataPathApplicationSpecific()), "");
    EXPECT_EQ(DataPathText(GetTemporaryCachePathApplicationSpecific()), "");
}
} // namespace
