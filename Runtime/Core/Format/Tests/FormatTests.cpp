// Expansion of composite format strings: placeholders, names, widths and escapes.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Format/Format.h"
#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/OxlenGUID.h"

namespace
{
struct NamedCase
{
    const char* format;
    const char* expected;
};

class FormatNamed : public ::testing::TestWithParam<NamedCase>
{
};

TEST_P(FormatNamed, Expands)
{
    const core::string longer("Longer parameter");
    const core::string result =
        core::Format(GetParam().format, core::NamedFormatArg("one", 1), core::NamedFormatArg("two", 2),
                     core::NamedFormatArg("three", 3), core::NamedFormatArg("longer", longer),
                     core::NamedFormatArg("parameter{with braces} in name", "foo"));
    EXPECT_EQ(Text(result), GetParam().expected) << GetParam().format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNamed,
    ::testing::Values(NamedCase{"{one}", "1"}, NamedCase{"{one}{two}{one}", "121"}, NamedCase{"{0} {1} {2}", "1 2 3"},
                      NamedCase{"{2} {1} {0}", "3 2 1"}, NamedCase{"{{escaped}}", "{escaped}"},
                      NamedCase{"{{0}}", "{0}"}, NamedCase{"{{", "{"}, NamedCase{"}}", "}"},
                      NamedCase{"{parameter{{with braces}} in name}", "foo"}, NamedCase{"x{one,5}x", "x    1x"},
                      NamedCase{"x{one,-5}x", "x1    x"}, NamedCase{"x{one,1}x", "x1x"},
                      NamedCase{"x{longer,3}x", "xLonger parameterx"}, NamedCase{"{One}", "{One}"},
                      NamedCase{"{on}", "{on}"}, NamedCase{"{}", "{}"}, NamedCase{"{5,3:X}", "{5,3:X}"},
                      NamedCase{"{missing,-4:D2}!", "{missing,-4:D2}!"}, NamedCase{"{1x}", "2"}, NamedCase{"{0:}", "1"},
                      NamedCase{"{0:D3,5}", "    1"}, NamedCase{"{one:D3,5}", "{one:D3,5}"}));

struct PositionalCase
{
    const char* format;
    const char* expected;
};

class FormatPositional : public ::testing::TestWithParam<PositionalCase>
{
};

TEST_P(FormatPositional, Expands)
{
    EXPECT_EQ(Text(core::Format(GetParam().format, 10, "ab", 2.5)), GetParam().expected) << GetParam().format;
}

INSTANTIATE_TEST_SUITE_P(Table, FormatPositional,
                         ::testing::Values(PositionalCase{"", ""}, PositionalCase{"plain", "plain"},
                                           PositionalCase{"{5}", "{5}"}, PositionalCase{"{3}", "{3}"},
                                           PositionalCase{"{-1}", "{-1}"},
                                           PositionalCase{"[{1,4}|{1,-4}]", "[  ab|ab  ]"},
                                           PositionalCase{"{0,4:X}", "  0A"}, PositionalCase{"a}b", "a}b"},
                                           PositionalCase{"a}b}c", "a}b}c"}, PositionalCase{"end{", "end{"},
                                           PositionalCase{"x{0", "x{0"}, PositionalCase{"x{0{{1}}", "x{0{{1}}"},
                                           PositionalCase{"{0}{", "10{"}, PositionalCase{"{{{0}}}", "{10"},
                                           PositionalCase{"{2}", "2.5"}, PositionalCase{"{0}}", "{0}}"}));

TEST(Format, ComposesWidthsAndFormats)
{
    EXPECT_EQ(Text(core::Format("{0,4:D3} | {name,-10} | {type,-10} |", 1, core::NamedFormatArg("name", "MyMesh"),
                                core::NamedFormatArg("type", "Mesh"))),
              " 001 | MyMesh     | Mesh       |");
    const signed char a = -1, b = -2, c = -3, d = -4;
    EXPECT_EQ(Text(core::Format("0x{0:X}{1:X}{2:X}{3:X}", a, b, c, d)), "0xFFFEFDFC");
    EXPECT_EQ(Text(core::Format("{0} | {1}", true, false)), "True | False");
}

TEST(Format, StringArgumentsUseOnlyTheirOwnBytes)
{
    const char bytes[] = "abcdef";
    core::string external;
    external.assign_external(bytes, 3);
    const core::string_ref view(bytes + 2, 2);
    EXPECT_EQ(Text(core::Format("<{0}|{1}>", external, view)), "<abc|cd>");
}

TEST(Format, HashesAndGuidsAppearAsTheirTextForms)
{
    const Hash128 empty = ComputeHash128(nullptr, 0);
    const OxlenGUID guid = StringToGUID("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Text(core::Format("{0} {1:X}", empty, guid)),
              "1909f56bfc062723c751e8b465ee728b " + Text(GUIDToString(guid, kMemTempAlloc)));
}

TEST(Format, FormatToAppendsAndLabelsResult)
{
    core::string out("prefix ", kMemString);
    core::FormatTo(out, "{0}-{1}", 1, 2);
    EXPECT_EQ(Text(out), "prefix 1-2");
    EXPECT_EQ(out.get_memory_label().identifier, kMemStringId);

    const core::string result = core::Format("{0}", 5);
    EXPECT_EQ(result.get_memory_label().identifier, kMemTempAllocId);
    EXPECT_GE(core::Format("a long format string without arguments at all").capacity(), 45u);
}

TEST(Format, NamedArgumentKeepsItsFormatterAndFormat)
{
    EXPECT_EQ(Text(core::Format("{v:X4}/{v,6:F1}", core::NamedFormatArg("v", 255))), "00FF/ 255.0");
    EXPECT_EQ(Text(core::Format("{f}", core::NamedFormatArg("f", 1.3f))), "1.3");
}
} // namespace

namespace
{
TEST(FormatArgs, RecordsCountAndNamedArguments)
{
    typedef core::FormatArgTypeInfos<int, core::NamedFormatArg, const char*> Infos;
    EXPECT_EQ(Infos::info.count, 3);
    EXPECT_EQ(Infos::info.namedMask, 2u);
    EXPECT_EQ(core::FormatArgTypeInfos<>::info.count, 0);
    EXPECT_EQ(core::FormatArgTypeInfos<>::info.namedMask, 0u);

    const core::NamedFormatArg named("n", 7);
    const core::FormatArgSlot slots[] = {core::FormatArgMapTypeHelper<int>::ToSlot(1),
                                         core::FormatArgMapTypeHelper<core::NamedFormatArg>::ToSlot(named),
                                         core::FormatArgMapTypeHelper<const char*>::ToSlot("x")};
    const core::FormatArgs args = {&Infos::info, slots};
    EXPECT_TRUE(args.HasNamedArguments());
    EXPECT_EQ(args.GetAsNamedArgument(0), nullptr);
    EXPECT_EQ(args.GetAsNamedArgument(1), &named);
    EXPECT_EQ(std::string(core::detail::FormatInternal("{2}{n}{0}", args).c_str()), "x71");
}
} // namespace
