#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/Tests/BootConfigDescribe.h"

#include <ostream>
#include <vector>

namespace
{
struct TextCase
{
    const char* name;
    const char* text;
    std::vector<const char*> arguments;
    const char* expected;
};

const TextCase kTextCases[] = {
    {"BlanksAroundKeysAndValuesAreTrimmed", "1 = value1\n   2 = value2", {}, "'1':['value1']; '2':['value2']"},
    {"BlankLinesAndIndentationAddNothing", "\n\n  \t\n\r\n\v\f", {}, ""},
    {"LineStartingWithEqualsUsesTheEmptyName", " = empty0", {}, "'':['empty0']"},
    {"EqualsAloneGivesTheEmptyNameAnEmptyValue", "=", {}, "'':['']"},
    {"EmptyValueIsKept", "empty =    ", {}, "'empty':['']"},
    {"FurtherEqualsBelongToTheValue", "a = b = c", {}, "'a':['b = c']"},
    {"BlanksInsideKeysAndValuesRemain", "key with  blanks \t= v  v \t", {}, "'key with  blanks':['v  v']"},
    {"HashIsAnOrdinaryKey", "#comment = x", {}, "'#comment':['x']"},
    {"RepeatedKeysCollectValuesInFileOrder", "k=1\nk=2\nK=3", {}, "'k':['1','2','3']"},
    {"CrLfReadsLikeLf", "a=1\r\nb=2\r\n", {}, "'a':['1']; 'b':['2']"},
    {"LineWithoutEqualsGetsOneEmptyValue", "lone\nb=1", {}, "'lone':['']; 'b':['1']"},
    {"LastLineWithoutEqualsGetsNoValue", "a=1\nlone  ", {}, "'a':['1']; 'lone':[]"},
    {"AnyLineBreakEndsAValue", "a=x\vb=y\fc=z\rd", {}, "'a':['x']; 'b':['y']; 'c':['z']; 'd':[]"},
    {"LineBreakRightAfterEqualsGivesAnEmptyValue", "a=\nb", {}, "'a':['']; 'b':[]"},
    {"HighBytesAreNeverWhitespace", "\x85k = v\x85", {}, "'\x85k':['v\x85']"},
    {"CommandLineReplacesFileValues",
     "key2 = value2\nkey2 = value2x\nother = o",
     {"-key2", "param2"},
     "'key2':['param2']; 'other':['o']"},
    {"CommandLineAfterTwoLineFeeds", "a=1\n\n", {"-x", "y"}, "'a':['1']; 'x':['y']"},
    {"CommandLineAfterCrLf", "a=1\r\n", {"-x", "y"}, "'a':['1']; 'x':['y']"},
    {"CommandLineAfterKeyWithoutEquals", "last", {"-x", "y"}, "'last':[]; 'x':['y']"},
    {"CommandLineOnEmptyText", "", {"-x"}, "'x':[]"},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const TextCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class BootConfigText : public testing::TestWithParam<TextCase>
{
};

TEST_P(BootConfigText, Parses)
{
    const TextCase& textCase = GetParam();
    BootConfig::Data data;
    data.Append("stale", "removed by init");
    data.InitFromString(textCase.arguments.data(), static_cast<int>(textCase.arguments.size()), textCase.text);
    EXPECT_EQ(Describe(data), textCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootConfigText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });
} // namespace

TEST(BootConfigTextNull, NullTextReadsAsEmpty)
{
    const char* arguments[] = {"-x"};
    BootConfig::Data data;
    data.InitFromString(arguments, 1, nullptr);
    EXPECT_EQ(Describe(data), "'x':[]");
}
