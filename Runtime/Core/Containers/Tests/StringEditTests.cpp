// Editing operations of the engine string at their boundaries, including sources that lie inside
// the string being edited.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/EngineText.h"

namespace
{
struct EditCase
{
    const char* name;
    const char* initial;
    std::function<void(core::string&)> edit;
    const char* expected;
};

void RunEditCases(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string s(c.initial);
        c.edit(s);
        EXPECT_EQ(Text(s), c.expected);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
    }
}

const char kAlphanumeric[] = "0123456789abcdefghijklmnopqrstuvwxyz"; // 36 characters

TEST(StringEdit, InsertAtBoundaries)
{
    RunEditCases({
        {"at front", "abc", [](core::string& s) { s.insert(0, "xy"); }, "xyabc"},
        {"at end", "abc", [](core::string& s) { s.insert(3, "xy"); }, "abcxy"},
        {"into empty", "", [](core::string& s) { s.insert(0, "xy"); }, "xy"},
        {"nothing", "abc", [](core::string& s) { s.insert(1, ""); }, "abc"},
        {"count of characters", "abc", [](core::string& s) { s.insert(1, 3, '-'); }, "a---bc"},
        {"view", "abc", [](core::string& s) { s.insert(2, core::string_ref("VIEW", 2)); }, "abVIc"},
        {"embedded to heap", "abcdefghijklmnopqrstuvw", [](core::string& s) { s.insert(10, "0123"); },
         "abcdefghij0123klmnopqrstuvw"},
        {"own characters, fitting", "abcdef", [](core::string& s) { s.insert(0, s.c_str() + 3, 3); }, "defabcdef"},
        {"own characters, growing", kAlphanumeric, [](core::string& s) { s.insert(5, s.c_str(), 20); },
         "01234"
         "0123456789abcdefghij"
         "56789abcdefghijklmnopqrstuvwxyz"},
    });
}

TEST(StringEdit, EraseAtBoundaries)
{
    RunEditCases({
        {"front", "abcdef", [](core::string& s) { s.erase(0, 2); }, "cdef"},
        {"back", "abcdef", [](core::string& s) { s.erase(4, 2); }, "abcd"},
        {"to the end by default", "abcdef", [](core::string& s) { s.erase(3); }, "abc"},
        {"count clipped to the end", "abcdef", [](core::string& s) { s.erase(2, 100); }, "ab"},
        {"everything", "abcdef", [](core::string& s) { s.erase(); }, ""},
        {"nothing at the end", "abcdef", [](core::string& s) { s.erase(6, 0); }, "abcdef"},
        {"heap middle", kAlphanumeric, [](core::string& s) { s.erase(10, 20); }, "0123456789uvwxyz"},
    });
}

TEST(StringEdit, EraseRangeReturnsThePositionAfterTheRemovedCharacters)
{
    core::string s("abcdef");
    core::string::iterator it = s.erase(s.cbegin() + 1, s.cbegin() + 3);
    EXPECT_EQ(Text(s), "adef");
    EXPECT_EQ(*it, 'd');
    it = s.erase(s.cbegin() + 2, s.cbegin() + 2);
    EXPECT_EQ(it - s.begin(), 2);
    it = s.erase(s.cbegin() + 2, s.cend());
    EXPECT_EQ(it, s.end());
    EXPECT_EQ(Text(s), "ad");
}

TEST(StringEdit, ReplaceAtBoundaries)
{
    RunEditCases({
        {"same length", "abcdef", [](core::string& s) { s.replace(1, 2, "XY"); }, "aXYdef"},
        {"longer", "abcdef", [](core::string& s) { s.replace(1, 2, "WXYZ"); }, "aWXYZdef"},
        {"shorter", "abcdef", [](core::string& s) { s.replace(1, 4, "X"); }, "aXf"},
        {"length 0 inserts", "abcdef", [](core::string& s) { s.replace(3, 0, "--"); }, "abc--def"},
        {"empty source erases", "abcdef", [](core::string& s) { s.replace(1, 3, ""); }, "aef"},
        {"at the end", "abcdef", [](core::string& s) { s.replace(6, 0, "gh"); }, "abcdefgh"},
        {"length clipped to the end", "abcdef", [](core::string& s) { s.replace(4, 100, "Z"); }, "abcdZ"},
        {"whole string", "abcdef", [](core::string& s) { s.replace(0, 6, "new"); }, "new"},
        {"substring of another string", "abcdef",
         [](core::string& s) { s.replace(0, 1, core::string("0123456"), 2, 3); }, "234bcdef"},
        {"iterator range", "abcdef",
         [](core::string& s)
         {
             const std::string source = "ITER";
             s.replace(s.cbegin() + 1, s.cbegin() + 2, source.begin(), source.end());
         },
         "aITERcdef"},
        {"growing embedded to heap", "abcdefghijklmnopqrst", [](core::string& s) { s.replace(19, 1, "0123456789"); },
         "abcdefghijklmnopqrs0123456789"},
    });
}

// A source taken from the string itself gives the same result as a separate copy, whether the
// result fits the current storage or not.
TEST(StringEdit, ReplaceWithOwnCharactersMatchesReplaceWithACopy)
{
    struct Case
    {
        const char* initial;
        size_t pos, len, sourcePos, sourceLen;
    };
    const Case cases[] = {
        {"abcdefgh", 0, 3, 2, 5}, {"abcdefgh", 2, 1, 0, 8}, {"abcdefgh", 5, 3, 1, 2},
        {"abcdefgh", 1, 6, 4, 4}, {kAlphanumeric, 3, 2, 0, 36},     {kAlphanumeric, 30, 6, 10, 20},
        {kAlphanumeric, 0, 36, 0, 36},    {kAlphanumeric, 10, 0, 5, 30},    {"abcdefghijklmnopqrstuvwx", 12, 0, 0, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " " << c.pos << " " << c.len << " " << c.sourcePos << " "
                                        << c.sourceLen);
        core::string viaSelf(c.initial);
        viaSelf.replace(c.pos, c.len, viaSelf.c_str() + c.sourcePos, c.sourceLen);

        core::string viaCopy(c.initial);
        const std::string copy(c.initial + c.sourcePos, c.sourceLen);
        viaCopy.replace(c.pos, c.len, copy.data(), copy.size());

        std::string expected(c.initial);
        expected.replace(c.pos, c.len, copy);
        EXPECT_EQ(Text(viaSelf), expected);
        EXPECT_EQ(Text(viaCopy), expected);
    }
}

TEST(StringEdit, ReplaceWithALargeSourceUsesAHeapScratchCopy)
{
    const std::string big(3000, 'b');
    core::string s(big.c_str());
    s.reserve(8000);
    s.replace(10, 5, s.c_str() + 100, 2500);
    std::string expected = big;
    expected.replace(10, 5, big.substr(100, 2500));
    EXPECT_EQ(Text(s), expected);
}

TEST(StringEdit, AppendAndAssignWithOwnCharacters)
{
    RunEditCases({
        {"append own, fitting", "abcdef", [](core::string& s) { s.append(s.c_str() + 1, 3); }, "abcdefbcd"},
        {"append own, growing", "abcdefghijklmnopqrst", [](core::string& s) { s.append(s.c_str(), 20); },
         "abcdefghijklmnopqrstabcdefghijklmnopqrst"},
        {"append whole self", kAlphanumeric, [](core::string& s) { s.append(s); },
         "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"},
        {"assign own tail", kAlphanumeric, [](core::string& s) { s.assign(s.c_str() + 30, 6); }, "uvwxyz"},
        {"assign own substring", "abcdef", [](core::string& s) { s.assign(s, 2, 3); }, "cde"},
        {"assign own range", "abcdef", [](core::string& s) { s.assign(s.begin() + 1, s.begin() + 4); }, "bcd"},
        {"append own range", "abcdef", [](core::string& s) { s.append(s.begin(), s.end()); }, "abcdefabcdef"},
    });
}

TEST(StringEdit, AssignAndAppendShapes)
{
    RunEditCases({
        {"assign count", "abc", [](core::string& s) { s.assign(5, 'z'); }, "zzzzz"},
        {"assign view", "abc", [](core::string& s) { s.assign(core::string_ref("viewed", 4)); }, "view"},
        {"assign std::string", "abc", [](core::string& s) { s.assign(std::string("std")); }, "std"},
        {"assign character", "abc", [](core::string& s) { s = 'q'; }, "q"},
        {"append count", "abc", [](core::string& s) { s.append(3, '.'); }, "abc..."},
        {"append zero count", "abc", [](core::string& s) { s.append(0, '.'); }, "abc"},
        {"append substring", "abc", [](core::string& s) { s.append(core::string("012345"), 4); }, "abc45"},
        {"operator+= shapes", "a",
         [](core::string& s)
         {
             s += "b";
             s += 'c';
             s += core::string_ref("de");
             s += core::string("f");
         },
         "abcdef"},
        {"resize with fill", "abc", [](core::string& s) { s.resize(6, '#'); }, "abc###"},
        {"resize smaller", "abcdef", [](core::string& s) { s.resize(2, '#'); }, "ab"},
    });
}

TEST(StringEdit, EmbeddedNulCharactersAreOrdinaryCharacters)
{
    core::string s("a\0b", 3);
    s.append("\0c", 2);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(Text(s), std::string("a\0b\0c", 5));
    s.erase(1, 1);
    EXPECT_EQ(Text(s), std::string("ab\0c", 4));
}

TEST(StringEdit, SubstrClipsTheCountAndKeepsTheLabel)
{
    const core::string s("hello world", kMemFile);
    const core::string tail = s.substr(3, 20);
    EXPECT_EQ(Text(tail), "lo world");
    EXPECT_EQ(tail.get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(Text(s.substr()), "hello world");
    EXPECT_EQ(Text(s.substr(11)), "");
}

TEST(StringEdit, AccessorsAndConversions)
{
    core::string s("abcdef");
    EXPECT_EQ(s.front(), 'a');
    EXPECT_EQ(s.back(), 'f');
    EXPECT_EQ(s.at(2), 'c');
    s.front() = 'A';
    s.back() = 'F';
    EXPECT_EQ(Text(s), "AbcdeF");
    EXPECT_EQ(static_cast<std::string>(s), "AbcdeF");
    const core::string_ref view = s;
    EXPECT_EQ(view.data(), s.c_str());
    EXPECT_EQ(view.size(), 6u);

    std::string collected;
    for (char c : s)
        collected.push_back(c);
    EXPECT_EQ(collected, "AbcdeF");
}
} // namespace
