#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/StringSplitting.h"

namespace
{
template <typename Piece>
std::vector<std::string> Texts(const dynamic_array<Piece>& pieces)
{
    std::vector<std::string> texts;
    for (const Piece& piece : pieces)
        texts.emplace_back(core::string_ref(piece).data(), core::string_ref(piece).size());
    return texts;
}

typedef std::vector<std::string> Strings;

TEST(SplitRespectQuotes, KeepsQuotedWhitespaceAndRemovesQuotes)
{
    struct Case
    {
        const char* text;
        Strings expected;
    };
    const Case cases[] = {
        {"-verbose \"-my-arg='value value'\" -another-arg", {"-verbose", "-my-arg=value value", "-another-arg"}},
        {"-verbose -my-arg=\"value\"\" -another-arg", {"-verbose", "-my-arg=value -another-arg"}},
        {"  a\t'b c'd  \"\" ", {"a", "b cd", ""}},
        {"", {}},
        {" \t\n", {}},
        {"'open to the end", {"open to the end"}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string> out(kMemTempAlloc);
        SplitRespectQuotes(c.text, out);
        EXPECT_EQ(Texts(out), c.expected) << c.text;
        for (const core::string& token : out)
            EXPECT_EQ(token.get_memory_label().identifier, kMemTempAlloc.identifier);
    }
}

TEST(Split, BySeparatorWithLimit)
{
    struct Case
    {
        const char* text;
        size_t maxParts;
        Strings expected;
    };
    const Case cases[] = {
        {"a,b,c,d,e", 0, {"a", "b", "c", "d", "e"}},
        {"a,b,c,d,e", 2, {"a", "b,c,d,e"}},
        {"a,b,c,d,e", 1, {"a,b,c,d,e"}},
        {",,a,,b,", 0, {"a", "b"}},
        {",,a,,b,", 2, {"a", "b,"}},
        {"abc", 0, {"abc"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string_ref> views;
        views.push_back("kept");
        core::Split(c.text, ',', views, c.maxParts);
        Strings expected = c.expected;
        expected.insert(expected.begin(), "kept");
        EXPECT_EQ(Texts(views), expected) << c.text << " " << c.maxParts;

        dynamic_array<core::string> strings;
        core::Split(c.text, ',', strings, c.maxParts);
        EXPECT_EQ(Texts(strings), c.expected) << c.text << " " << c.maxParts;
    }
}

TEST(Split, BySeparatorSetCountsExistingElements)
{
    dynamic_array<core::string_ref> out;
    core::Split("a->b->c", "->", out);
    EXPECT_EQ(Texts(out), (Strings{"a", "b", "c"}));

    core::Split("x y z", " ", out, 5);
    EXPECT_EQ(Texts(out), (Strings{"a", "b", "c", "x", "y z"}));

    out.clear();
    core::Split("", "->", out);
    EXPECT_TRUE(out.empty());
}

void Collect(core::string_ref piece, void* user)
{
    static_cast<Strings*>(user)->emplace_back(piece.data(), piece.size());
}

TEST(Split, ByCallback)
{
    Strings pieces;
    core::Split("/a//bc/", '/', Collect, &pieces);
    EXPECT_EQ(pieces, (Strings{"a", "bc"}));
}

TEST(Trim, RemovesBytesOfTheSetFromBothEnds)
{
    struct Case
    {
        const char* text;
        const char* set;
        const char* expected;
    };
    const Case cases[] = {
        {" \ttest ", " t", "\ttes"}, {" \t \t", " \t", ""}, {"", " ", ""}, {" x ", "", " x "}, {"xyx", "x", "y"},
    };
    for (const Case& c : cases)
    {
        const core::string_ref trimmed = core::Trim(c.text, c.set);
        EXPECT_EQ(std::string(trimmed.data(), trimmed.size()), c.expected) << c.text;
    }
}
} // namespace
