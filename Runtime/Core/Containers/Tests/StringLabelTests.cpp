// Memory labels of the engine string: every string keeps the label it was constructed with, and
// blocks change hands between strings only when both label numbers are equal.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/StringWithLabel.h"
#include "Runtime/Core/Containers/Tests/ContainersTestSupport.h"

namespace
{
MemLabelId Rooted(MemLabelId label, uint32_t root)
{
    label.rootReference = AllocationRootWithSalt{7, root};
    return label;
}

void ExpectLabel(const core::string& s, const MemLabelId& label)
{
    EXPECT_EQ(s.get_memory_label().identifier, label.identifier);
    EXPECT_EQ(s.get_memory_label().rootReference, label.rootReference);
}

TEST(StringLabel, ConstructorsTakeTheGivenOrTheSourceLabel)
{
    const core::string source(kHeapText, kMemFile);
    ExpectLabel(core::string(source), kMemFile);
    ExpectLabel(core::string(source, kMemTempAlloc), kMemTempAlloc);
    ExpectLabel(core::string(source, 2, 5), kMemFile);
    ExpectLabel(core::string(source, 2, 5, kMemManager), kMemManager);
    ExpectLabel(source.substr(3), kMemFile);
    ExpectLabel(core::string(4, 'x', kMemManager), kMemManager);
    ExpectLabel(core::string(core::string_ref("view"), kMemManager), kMemManager);
    ExpectLabel(core::string::create_from_external(kHeapText, 4, kMemManager), kMemManager);

    core::string moved(kHeapText, kMemFile);
    ExpectLabel(core::string(std::move(moved)), kMemFile);
}

TEST(StringLabel, AssignmentKeepsTheDestinationLabel)
{
    const core::string source(kHeapText, kMemFile);
    const core::string external = core::string::create_from_external(kHeapText, 10, kMemFile);

    core::string copied(kMemManager);
    copied = source;
    ExpectLabel(copied, kMemManager);
    copied = external;
    ExpectLabel(copied, kMemManager);
    copied = "text";
    ExpectLabel(copied, kMemManager);
    copied = 'c';
    ExpectLabel(copied, kMemManager);
    copied.assign(source, 4, 30);
    ExpectLabel(copied, kMemManager);

    core::string movedFrom(kHeapText, kMemFile);
    core::string moved(kMemManager);
    moved = std::move(movedFrom);
    ExpectLabel(moved, kMemManager);
    ExpectLabel(movedFrom, kMemFile);
}

TEST(StringLabel, MoveTakesTheBlockOnlyWithTheSameLabelNumber)
{
    core::string source(kHeapText, kMemFile);
    const char* block = source.data();

    core::string sameNumber(Rooted(kMemFile, 3));
    sameNumber = std::move(source);
    EXPECT_EQ(sameNumber.data(), block);
    EXPECT_STREQ(sameNumber.c_str(), kHeapText);
    EXPECT_EQ(source.get_data_representation(), core::kStringEmbedded);
    EXPECT_TRUE(source.empty());

    core::string otherNumber(kMemManager);
    otherNumber = std::move(sameNumber);
    EXPECT_NE(otherNumber.data(), block);
    EXPECT_STREQ(otherNumber.c_str(), kHeapText);
    EXPECT_EQ(otherNumber.capacity(), sizeof(kHeapText) - 1);
    EXPECT_TRUE(sameNumber.empty());
    EXPECT_EQ(sameNumber.get_data_representation(), core::kStringEmbedded);
    ExpectLabel(sameNumber, Rooted(kMemFile, 3));
}

TEST(StringLabel, MoveOfEmbeddedAndExternalSources)
{
    core::string embedded("short", kMemFile);
    core::string target(kHeapText, kMemManager);
    target = std::move(embedded);
    EXPECT_EQ(target.get_data_representation(), core::kStringEmbedded);
    EXPECT_STREQ(target.c_str(), "short");
    EXPECT_TRUE(embedded.empty());

    core::string external = core::string::create_from_external(kHeapText, 6, kMemFile);
    target = std::move(external);
    EXPECT_EQ(target.get_data_representation(), core::kStringExternal);
    EXPECT_EQ(target.c_str(), kHeapText);
    EXPECT_EQ(external.get_data_representation(), core::kStringEmbedded);
    ExpectLabel(target, kMemManager);
}

TEST(StringLabel, SwapOfHeapStringsWithTheSameNumberExchangesBlocks)
{
    core::string a(kHeapText, Rooted(kMemFile, 1));
    core::string b("another text that needs a heap block", Rooted(kMemFile, 2));
    const char* blockA = a.data();
    const char* blockB = b.data();
    a.swap(b);
    EXPECT_EQ(a.data(), blockB);
    EXPECT_EQ(b.data(), blockA);
    ExpectLabel(a, Rooted(kMemFile, 1));
    ExpectLabel(b, Rooted(kMemFile, 2));
    EXPECT_STREQ(b.c_str(), kHeapText);
}

TEST(StringLabel, SwapAcrossLabelNumbersAndFormsExchangesContentsOnly)
{
    struct Case
    {
        const char* name;
        core::string a;
        core::string b;
    };
    Case cases[] = {
        {"heap and heap", core::string(kHeapText, kMemFile),
         core::string("another text that needs a heap block", kMemManager)},
        {"heap and embedded", core::string(kHeapText, kMemFile), core::string("short", kMemManager)},
        {"external and embedded", core::string::create_from_external(kHeapText, 9, kMemFile),
         core::string("short", kMemManager)},
        {"external and external", core::string::create_from_external(kHeapText, 9, kMemFile),
         core::string::create_from_external(kHeapText + 2, 4, kMemManager)},
        {"embedded and embedded", core::string("one", kMemFile), core::string("two", kMemManager)},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string textA(c.a.c_str(), c.a.size());
        const std::string textB(c.b.c_str(), c.b.size());
        const core::StringRepresentation formA = c.a.get_data_representation();
        const core::StringRepresentation formB = c.b.get_data_representation();
        swap(c.a, c.b);
        EXPECT_EQ(std::string(c.a.c_str(), c.a.size()), textB);
        EXPECT_EQ(std::string(c.b.c_str(), c.b.size()), textA);
        // An external string is still external after the swap, on the other side.
        EXPECT_EQ(formA == core::kStringExternal, c.b.get_data_representation() == core::kStringExternal);
        EXPECT_EQ(formB == core::kStringExternal, c.a.get_data_representation() == core::kStringExternal);
        ExpectLabel(c.a, kMemFile);
        ExpectLabel(c.b, kMemManager);
    }
}

TEST(StringLabel, ConcatenationLabels)
{
    const core::string s("left", kMemFile);
    const core::string_ref v("view");
    const char* c = "cstr";
    struct Case
    {
        const char* name;
        core::string result;
        const char* text;
        MemLabelId label;
    };
    const Case cases[] = {
        {"string + string", s + core::string("right", kMemManager), "leftright", kMemFile},
        {"string + view", s + v, "leftview", kMemFile},
        {"string + C string", s + c, "leftcstr", kMemFile},
        {"C string + string", c + s, "cstrleft", kMemFile},
        {"string + char", s + '!', "left!", kMemFile},
        {"char + string", '!' + s, "!left", kMemFile},
        {"view + view", v + v, "viewview", kMemTempAlloc},
        {"view + C string", v + c, "viewcstr", kMemTempAlloc},
        {"C string + view", c + v, "cstrview", kMemTempAlloc},
        {"view + char", v + '!', "view!", kMemTempAlloc},
        {"char + view", '!' + v, "!view", kMemTempAlloc},
        {"view + string", v + s, "viewleft", kMemTempAlloc},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_STREQ(test.result.c_str(), test.text);
        ExpectLabel(test.result, test.label);
    }
}

TEST(StringLabel, LongConcatenationIsSizedExactly)
{
    const core::string a(20, 'a');
    const core::string result = a + core::string_ref("0123456789");
    EXPECT_EQ(result.size(), 30u);
    EXPECT_EQ(result.capacity(), 30u);
}

TEST(StringLabel, StringWithLabelFixesTheNumberAndTakesOnlyTheRoot)
{
    core::temp_string fresh;
    ExpectLabel(fresh, kMemTempAlloc);

    const core::string source(kHeapText, Rooted(kMemFile, 4));
    const core::temp_string copy(source);
    ExpectLabel(copy, Rooted(kMemTempAlloc, 4));
    EXPECT_STREQ(copy.c_str(), kHeapText);

    const core::temp_string given("text", Rooted(kMemManager, 9));
    ExpectLabel(given, Rooted(kMemTempAlloc, 9));

    core::string_with_label<kMemFontId> font("glyphs");
    ExpectLabel(font, kMemFont);
    font = source;
    ExpectLabel(font, kMemFont);
    EXPECT_STREQ(font.c_str(), kHeapText);
}
} // namespace
