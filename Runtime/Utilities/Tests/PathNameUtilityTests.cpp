#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// A view that lies inside `whole`, as the view-returning functions promise.
bool IsInside(core::string_ref part, const std::string& whole)
{
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

TEST(PathNameUtility, AppendPathNameJoinsWithOneSeparator)
{
    const char* const cases[][3] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a/", "/b", "a/b"}, {"a/", "//b", "a//b"},
        {"", "b", "b"},    {"a", "", "a"},     {"", "", ""},       {"/", "/", "/"},     {"a//", "b", "a//b"},
    };
    for (const auto& c : cases)
    {
        const core::string joined = AppendPathName(c[0], c[1]);
        EXPECT_EQ(Text(joined), c[2]) << c[0] << " + " << c[1];
        EXPECT_EQ(joined.get_memory_label().identifier, kMemTempAllocId);
    }
    core::string out;
    AppendPathNameImpl("C:", "dir", '\\', out);
    EXPECT_EQ(Text(out), "C:\\dir");
}

TEST(PathNameUtility, AppendPathNameImplMayJoinIntoItsOwnInput)
{
    core::string path("Assets/Textures/Environment/Rocks", kMemTempAlloc);
    AppendPathNameImpl(path, "Granite/Albedo.png", '/', path);
    EXPECT_EQ(Text(path), "Assets/Textures/Environment/Rocks/Granite/Albedo.png");
    core::string name("file.txt", kMemTempAlloc);
    AppendPathNameImpl("a/much/longer/directory/than/the/embedded/capacity", name, '/', name);
    EXPECT_EQ(Text(name), "a/much/longer/directory/than/the/embedded/capacity/file.txt");
}

TEST(PathNameUtility, DeleteLastPathNameComponent)
{
    const char* const cases[][2] = {
        {"/a/b/c", "/a/b"},
        {"/a/b//c", "/a/b"},
        {"/a/b/c/", "/a/b"},
        {"/a/b//c/", "/a/b"},
        {"/a/b/c//", "/a/b"},
        {"/a/b//c//", "/a/b"},
        {"/a/", "/"},
        {"/a//", "/"},
        {"/a", "/"},
        {"a/b", "a"},
        {"a", ""},
        {"/", ""},
        {"//", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = c[0];
        for (auto deleteLast : {DeleteLastPathNameComponent, PlatformDeleteLastPathNameComponent,
                                DeleteLastPathNameComponentWithAnySlash})
        {
            const core::string_ref result = deleteLast(core::string_ref(path.data(), path.size()));
            EXPECT_EQ(Text(result), c[1]) << path;
            EXPECT_TRUE(IsInside(result, path)) << path;
        }
    }
    const char* const twice[] = {"/a/b/c", "/a/b//c", "/a/b/c/", "/a/b//c/", "/a/b/c//", "/a/b//c//"};
    for (const char* path : twice)
        EXPECT_EQ(Text(DeleteLastPathNameComponents(path, 2)), "/a") << path;
    EXPECT_EQ(Text(DeleteLastPathNameComponents("/a/b", 0)), "/a/b");
    EXPECT_EQ(Text(DeleteLastPathNameComponents("/a/b", 5)), "");
}

TEST(PathNameUtility, ComponentsAndExtensions)
{
    EXPECT_EQ(Text(GetLastPathNameComponent("a/b/c.txt")), "c.txt");
    EXPECT_EQ(Text(GetLastPathNameComponent("c.txt")), "c.txt");
    EXPECT_EQ(Text(GetLastPathNameComponent("a/b/")), "");
    EXPECT_EQ(Text(DeleteFirstPathNameComponent("a/b/c")), "b/c");
    EXPECT_EQ(Text(DeleteFirstPathNameComponent("/a")), "a");
    EXPECT_EQ(Text(DeleteFirstPathNameComponent("abc")), "");
    EXPECT_EQ(Text(DeleteFirstPathNameComponent("abc/")), "");

    const char* const extensions[][2] = {
        {".dll", "dll"},    {".dll/boing", ""}, {"hello/.dlL", "dlL"}, {"hello/blah.grr.dll", "dll"},
        {"hello/blah", ""}, {"a.b/c", ""},      {"file.", ""},         {"", ""},
    };
    for (const auto& c : extensions)
        EXPECT_EQ(Text(GetPathNameExtension(c[0])), c[1]) << c[0];

    const char* const withoutExtension[][2] = {
        {"a/b.txt", "a/b"}, {"a/b.tar.gz", "a/b.tar"}, {"a.b/c", "a.b/c"}, {"a/b", "a/b"}, {".dll", ""}, {"", ""},
    };
    for (const auto& c : withoutExtension)
        EXPECT_EQ(Text(DeletePathNameExtension(c[0])), c[1]) << c[0];

    EXPECT_EQ(Text(StandardizePathName("/a/b")), "a/b");
    EXPECT_EQ(Text(StandardizePathName("//a")), "//a");
    EXPECT_EQ(Text(StandardizePathName("/")), "/");
    EXPECT_EQ(Text(StandardizePathName("a/b")), "a/b");
}

TEST(PathNameUtility, FindSeparatedPathComponents)
{
    const char text[] = "//a/bc///d/";
    dynamic_array<core::string> strings(kMemTempAlloc);
    strings.emplace_back(core::string_ref("kept"));
    FindSeparatedPathComponents(text, sizeof(text) - 1, '/', strings);
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_EQ(Text(strings[1]), "a");
    EXPECT_EQ(Text(strings[2]), "bc");
    EXPECT_EQ(Text(strings[3]), "d");

    dynamic_array<core::string_ref> refs(kMemTempAlloc);
    // The length bounds the scan: "d/" lies outside it.
    FindSeparatedPathComponentRefs(text, 8, '/', refs);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(Text(refs[0]), "a");
    EXPECT_EQ(Text(refs[1]), "bc");
    EXPECT_EQ(refs[0].data(), text + 2);
}

TEST(PathNameUtility, HasPathComponent)
{
    for (const char* component : {"foo", "bar", "FOO", "BAR"})
        EXPECT_TRUE(HasPathComponent("foo/bar", component)) << component;
    for (const char* component : {"foos", "jam", "fo", "foo/bar", ""})
        EXPECT_FALSE(HasPathComponent("foo/bar", component)) << component;
}

TEST(PathNameUtility, StartsWithPath)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"foo/bar", "foo", true},
        {"foo/bar", "foo/", true},
        {"foo/bar", "foo/bar", true},
        {"foo/bar", "foo/bar/", true},
        {"foo/bar", "FOO", true},
        {"foo/bar", "bar", false},
        {"foo", "/", true},
        {"/", "/", true},
        {"/", "foo", false},
        {"", "", true},
        {"", "foo", false},
        {"/foo", "", true},
        {"foobar", "foo", false},
        {"foo/bar/", "foo/bar", true},
        {"foo/bar", "foo/bar/baz", false},
        {"foo/bar", "foo\\bar", true},
        // Only a separator may stand against a separator.
        {"foo/bar", "foo-bar", false},
        {"foo/bar", "fooxbar", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithPath(c.path, c.prefix), c.expected) << c.path << " / " << c.prefix;
}

TEST(PathNameUtility, SkipPathPrefix)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool absolutePrefix;
        core::ComparisonType comparison;
        const char* expected;
    };
    const Case cases[] = {
        {"/Users/test/bar", "/Users/test", true, core::kComparisonCaseSensitive, "bar"},
        {"/Users/test//bar", "/users/TEST", true, core::kComparisonIgnoreCase, "bar"},
        {"/Users/test/bar", "/users/test", true, core::kComparisonCaseSensitive, "/Users/test/bar"},
        {"/Users/other/bar", "/Users/test", true, core::kComparisonCaseSensitive, "/Users/other/bar"},
        {"/Users/test", "/Users/test", true, core::kComparisonCaseSensitive, ""},
        {"/Users/test///", "/Users/test", true, core::kComparisonCaseSensitive, ""},
        {"/data/Users/test/bar", "Users/test", false, core::kComparisonCaseSensitive, "bar"},
        {"/data/USERS/test/bar", "users/test", false, core::kComparisonIgnoreCase, "bar"},
        {"/data/other/bar", "Users/test", false, core::kComparisonCaseSensitive, "data/other/bar"},
        {"//bar", "", true, core::kComparisonCaseSensitive, "bar"},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.path;
        const core::string_ref result =
            SkipPathPrefix(core::string_ref(path.data(), path.size()), c.prefix, c.absolutePrefix, c.comparison);
        EXPECT_EQ(Text(result), c.expected) << c.path << " / " << c.prefix;
        EXPECT_TRUE(IsInside(result, path)) << c.path;
    }
}

TEST(PathNameUtility, ConvertSeparators)
{
    core::string path("a\\b\\c/d", kMemTempAlloc);
    ConvertSeparatorsToOxlen(path);
    EXPECT_EQ(Text(path), "a/b/c/d");
    char chars[] = "\\x\\y";
    ConvertSeparatorsToOxlen(chars);
    EXPECT_EQ(std::string(chars), "/x/y");
    ConvertSeparatorsToOxlen(static_cast<char*>(nullptr));
    ConvertSeparatorsToPlatform(path);
    EXPECT_EQ(Text(path), "a/b/c/d");
}

TEST(PathNameUtility, RemoveMountpoint)
{
    const char* const cases[][2] = {
        {"X:\\foo\\bar", "/foo/bar"},
        {"\\\\server\\sharename\\foo\\bar", "/foo/bar"},
        {"\\\\.\\X\\foo\\bar", "/foo/bar"},
        {"\\\\?\\X:\\foo\\bar", "/foo/bar"},
        {"\\\\?\\server\\sharename\\foo\\bar", "/foo/bar"},
        {"\\\\?\\UNC\\server\\sharename\\foo\\bar", "/foo/bar"},
        {"X:foo/bar", "foo/bar"},
        {"\\\\?\\Volume{d3b4d0e6-2f5c-11e6-8e0b-806e6f6e6963}\\a.txt", "/a.txt"},
        {"/foo/bar", "/foo/bar"},
        {"foo\\bar", "foo/bar"},
        // Prefixes with nothing after them never read past the end.
        {"\\\\?\\", "//?/"},
        {"\\\\.\\", "//./"},
        {"\\\\server", "//server"},
        {"X:", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(RemoveMountpoint(c[0])), c[1]) << c[0];
}

TEST(PathNameUtility, FlattenRelativePathRemovingLeadingParents)
{
    const char* const cases[][2] = {
        {"foo/./bar", "foo/bar"},
        {"foo\\.\\bar", "foo/bar"},
        {"foo/.", "foo"},
        {"foo\\.", "foo"},
        {"/./bar", "bar"},
        {"\\.\\bar", "bar"},
        {"./bar", "bar"},
        {".\\bar", "bar"},
        {".", ""},
        {"foo/../bar", "bar"},
        {"foo/..", ""},
        {"/../bar", "bar"},
        {"../bar", "bar"},
        {"..\\bar", "bar"},
        {"..", ""},
        {"/foo//bar", "foo/bar"},
        {"/foo/bar", "/foo/bar"},
        {"a//b", "a/b"},
        {"a/b/./", "a/b/"},
        {"../../a", "a"},
        {"a/../../b", "b"},
        {"..x/.x", "..x/.x"},
        {"/", "/"},
        {"//", ""},
        {"", ""},
        {"a\\b", "a/b"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Text(FlattenRelativePath(c[0], true)), c[1]) << c[0];
        core::string inPlace(c[0], kMemTempAlloc);
        FlattenRelativePathInPlace(inPlace, true);
        EXPECT_EQ(Text(inPlace), c[1]) << c[0];
    }
}

TEST(PathNameUtility, FlattenRelativePathKeepingLeadingParents)
{
    const char* const cases[][2] = {
        {"foo/../bar", "bar"},
        {"/../bar", "/../bar"},
        {"\\..\\bar", "/../bar"},
        {"../bar", "../bar"},
        {"..\\bar", "../bar"},
        {"..", ".."},
        {"a//b", "a/b"},
        {"/foo//bar", "/foo/bar"},
        {"/a/./b/", "/a/b/"},
        {"a/b/../../..", ".."},
        // Climbing twice stays climbing twice.
        {"../../a", "../../a"},
        {"../a/../../b", "../../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(FlattenRelativePath(c[0], false)), c[1]) << c[0];
}

TEST(PathNameUtility, FlattenLeavesCleanPathsAlone)
{
    // External text stays external when there is nothing to do.
    const char text[] = "Assets/Scenes/Main.unity";
    core::string path = core::string::create_from_external(text, sizeof(text) - 1, kMemTempAlloc);
    FlattenRelativePathInPlace(path, true);
    EXPECT_EQ(path.c_str(), text);
    EXPECT_EQ(Text(FlattenRelativePathAndRemoveMountpoint("C:\\data\\..\\Assets\\.\\a.png", true)), "Assets/a.png");
}

TEST(PathNameUtility, FindStartOfNextNthPathElement)
{
    const core::string_ref path = "a/bc/def/g";
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 0, 1), 2u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 0, 2), 5u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 2, 2), 9u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 0, 9), 9u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 9, 1), 9u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 0, 0), 0u);
    EXPECT_EQ(FindStartOfNextNthPathElement(path, 50, 1), 50u);
}

TEST(PathNameUtility, FileNameChecks)
{
    struct Case
    {
        std::string name;
        int detail;
    };
    const Case cases[] = {
        {"con.txt", 1},
        {"prn.a", 1},
        {"nul.b", 1},
        {"com1.log", 1},
        {"lpt9.x", 1},
        {"a/b", 1},
        {"a\\b", 1},
        {".a", 1},
        {"a.", 1},
        {"a ", 1},
        {" a", 2},
        {"a?b", 2},
        {"a<b", 2},
        {"a>b", 2},
        {"a:b", 2},
        {"a*b", 2},
        {"a|b", 2},
        {"a\"b", 2},
        {std::string("a\0b", 3), 2},
        {"con", 0},
        {"console.txt", 0},
        {"comx.log", 0},
        {"CON.txt", 0},
        {"", 0},
        {"a b.txt", 0},
        {"readme", 0},
    };
    for (const Case& c : cases)
    {
        const core::string_ref name(c.name.data(), c.name.size());
        EXPECT_EQ(CheckValidFileNameDetail(name), c.detail) << c.name;
        EXPECT_EQ(CheckValidFileName(name), c.detail == 0) << c.name;
    }
    for (char c : std::string("/?<>\\:*|\"", 9) + '\0')
        EXPECT_FALSE(IsValidFileNameSymbol(c)) << int(c);
    EXPECT_TRUE(IsValidFileNameSymbol('a'));
    EXPECT_TRUE(IsValidFileNameSymbol(' '));
}

TEST(PathNameUtility, MakeFileNameValid)
{
    const std::string cases[][2] = {
        {"  .a:b.", "_a_b_"}, {"readme.txt", "readme.txt"},
        {"a/b", "a_b"},       {"a b ", "a b_"},
        {"con.txt", ""},      {"", ""},
        {"   ", ""},          {std::string("a\0b", 3), "a_b"},
        {"x?*", "x__"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(MakeFileNameValid(core::string_ref(c[0].data(), c[0].size()))), c[1]) << c[0];
}

TEST(PathNameUtility, ReplaceDirectoryInPath)
{
    const char* const cases[][4] = {
        {"C:\\old\\a\\b", "C:\\old", "C:\\new", "C:/new/a/b"},
        {"C:\\old/a/b", "C:\\old", "C:\\new", "C:/new/a/b"},
        {"/old/a/b", "/old", "/new", "/new/a/b"},
        {"/old/a/b", "/old/", "/new", "/new/a/b"},
        {"/old", "/old/", "/new", "/new"},
        {"/OLD/a", "/old", "/new", "/new/a"},
        // Not under the old directory: unchanged, separators included.
        {"C:\\other\\a", "C:\\old", "C:\\new", "C:\\other\\a"},
        {"/older/a", "/old", "/new", "/older/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(ReplaceDirectoryInPath(c[0], c[1], c[2])), c[3]) << c[0];
}
} // namespace
