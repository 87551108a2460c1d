// Walking the folders below mount points.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileSystemEnumeratorTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(temp.Path("a/skip"));
        std::filesystem::create_directories(temp.Path("a/keep"));
        std::filesystem::create_directories(temp.Path("b"));
        WriteRawFile(temp.Path("a/x.txt"), "x");
        WriteRawFile(temp.Path("a/skip/hidden.txt"), "x");
        WriteRawFile(temp.Path("a/keep/deep.txt"), "x");
        WriteRawFile(temp.Path("b/y.txt"), "x");
        std::filesystem::create_directory_symlink(temp.Path("a/keep"), temp.Path("a/link"));
    }

    // Records each entry relative to the temporary folder and descends into all but "skip".
    static bool RecordAndDescend(FileEntryInfo& entry, void* userData)
    {
        Visit& visit = *static_cast<Visit*>(userData);
        const std::string path = std::string(entry.path).substr(visit.root.size() + 1);
        visit.paths.push_back(path);
        return path.size() < 4 || path.substr(path.size() - 4) != "skip";
    }

    struct Visit
    {
        std::string root;
        std::vector<std::string> paths;
    };

    std::vector<std::string> Walk(FileSystemEnumerator& enumerator, FileEnumerationFlag flags)
    {
        Visit visit{temp.Path(), {}};
        EXPECT_TRUE(enumerator.Enumerate(&RecordAndDescend, &visit, flags));
        return visit.paths;
    }
};

std::vector<std::string> SortedSlice(const std::vector<std::string>& paths, size_t begin, size_t end)
{
    std::vector<std::string> slice(paths.begin() + std::min(begin, paths.size()),
                                   paths.begin() + std::min(end, paths.size()));
    std::sort(slice.begin(), slice.end());
    return slice;
}

TEST_F(FileSystemEnumeratorTest, AFoldersEntriesAllComeBeforeTheFoldersChosenForDescent)
{
    FileSystemEnumerator enumerator;
    enumerator.Mount(temp.Path("a"), nullptr);
    enumerator.Mount(temp.Path("missing"), nullptr);
    enumerator.Mount(temp.Path("b"), nullptr);
    const std::vector<std::string> paths = Walk(enumerator, kEnumerateAll);
    typedef std::vector<std::string> Paths;
    ASSERT_EQ(paths.size(), 6u);
    // The order within one folder is the system's.
    EXPECT_EQ(SortedSlice(paths, 0, 4), (Paths{"a/keep", "a/link", "a/skip", "a/x.txt"}));
    // A refused folder and a link to a folder are not entered.
    EXPECT_EQ(paths[4], "a/keep/deep.txt");
    EXPECT_EQ(paths[5], "b/y.txt");
}

TEST_F(FileSystemEnumeratorTest, FlagsApplyToEveryFolderAndClearForgetsTheMountPoints)
{
    FileSystemEnumerator enumerator;
    enumerator.Mount(temp.Path("a"), GetFileSystem().LocalFileSystem());
    EXPECT_EQ(SortedSlice(Walk(enumerator, kEnumerateSkipFiles), 0, 10),
              (std::vector<std::string>{"a/keep", "a/link", "a/skip"}));
    enumerator.Clear();
    EXPECT_TRUE(Walk(enumerator, kEnumerateAll).empty());
}
} // namespace
