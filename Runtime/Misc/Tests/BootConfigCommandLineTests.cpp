#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/Tests/BootConfigDescribe.h"

#include <ostream>
#include <vector>

namespace
{
struct CommandLineCase
{
    const char* name;
    std::vector<const char*> arguments;
    const char* expected;
};

const CommandLineCase kCommandLineCases[] = {
    {"NoArguments", {}, ""},
    {"ValuesBeforeTheFirstOptionUseTheEmptyName",
     {"a", "b", "-key1", "x", "y", "-key2"},
     "'':['a','b']; 'key1':['x','y']; 'key2':[]"},
    {"RepeatedOptionKeepsOnlyItsLastValues", {"-key", "value1", "-key", "value2"}, "'key':['value2']"},
    {"RepeatedOptionKeepsTheFirstSpelling", {"-Key", "a", "-KEY", "b"}, "'Key':['b']"},
    {"NegativeNumbersAndLoneDashAreValues", {"-n", "-1", "-", "-0"}, "'n':['-1','-','-0']"},
    {"LoneDashFirstIsAValue", {"-"}, "'':['-']"},
    {"DoubleDashKeepsTheSecondDash", {"--name", "v"}, "'-name':['v']"},
    {"HighSecondByteStartsAnOption", {"-\xC3\xA9", "v"}, "'\xC3\xA9':['v']"},
    {"NullArgumentCreatesTheCurrentKey", {"-k", nullptr, "v"}, "'k':['v']"},
    {"NullArgumentFirstCreatesTheEmptyName", {nullptr}, "'':[]"},
    {"EmptyArgumentIsAnEmptyValue", {"-k", ""}, "'k':['']"},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const CommandLineCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class BootConfigCommandLine : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(BootConfigCommandLine, Applies)
{
    const CommandLineCase& commandLine = GetParam();
    BootConfig::Data data;
    BootConfig::SetFromParameters(data, commandLine.arguments.data(), static_cast<int>(commandLine.arguments.size()));
    EXPECT_EQ(Describe(data), commandLine.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootConfigCommandLine, testing::ValuesIn(kCommandLineCases),
                         [](const testing::TestParamInfo<CommandLineCase>& info)
                         { return std::string(info.param.name); });
} // namespace

TEST(BootConfigCommandLineOnExisting, OptionRemovesEarlierValuesAndValuesAppendToExistingKeys)
{
    BootConfig::Data data;
    data.Append("a", "file1");
    data.Append("a", "file2");
    data.Append("", "file3");
    const char* arguments[] = {"extra", "-A", "cmd"};
    BootConfig::SetFromParameters(data, arguments, 3);
    EXPECT_EQ(Describe(data), "'a':['cmd']; '':['file3','extra']");
}

TEST(BootConfigCommandLineOnExisting, InitReplacesTheWholeConfiguration)
{
    BootConfig::Data data;
    data.Append("old", "1");
    const char* arguments[] = {"-new", "2"};
    data.Init(arguments, 2);
    EXPECT_EQ(Describe(data), "'new':['2']");
}

class BootConfigGlobal : public testing::Test
{
protected:
    void TearDown() override { BootConfig::GetGlobalConfig().RemoveAll(); }
};

TEST_F(BootConfigGlobal, QueriesReadTheGlobalConfiguration)
{
    const char* arguments[] = {"-headless", "-build-guid", "abc", "def"};
    BootConfig::Init(arguments, 4);
    EXPECT_TRUE(BootConfig::HasKey("HEADLESS"));
    EXPECT_FALSE(BootConfig::HasKey("disableaudio"));
    EXPECT_STREQ(BootConfig::GetValue("build-guid", 1), "def");
    EXPECT_EQ(BootConfig::GetValue("build-guid", 2), nullptr);
    EXPECT_EQ(&BootConfig::GetGlobalConfig(), &BootConfig::GetGlobalConfig());
    EXPECT_EQ(BootConfig::GetGlobalConfig().GetKeyCount(), 2);
}
