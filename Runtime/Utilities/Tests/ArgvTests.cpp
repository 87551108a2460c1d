#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
std::vector<std::string> ToStrings(const dynamic_array<core::string>& values)
{
    std::vector<std::string> result;
    for (const core::string& value : values)
        result.emplace_back(value.c_str());
    return result;
}

class ArgvTest : public CommandLineTest
{
};

struct OptionCase
{
    std::vector<const char*> arguments;
    const char* name;
    bool present;
    std::vector<std::string> values;
};

TEST_F(ArgvTest, OptionGrammar)
{
    const OptionCase cases[] = {
        // Negative numbers and "-" alone are values.
        {{"-test", "-9"}, "test", true, {"-9"}},
        {{"-test", "-0.5", "-x"}, "test", true, {"-0.5"}},
        {{"-test", "-"}, "test", true, {"-"}},
        {{"--test", "-"}, "test", true, {"-"}},
        // An option last, or followed by another option, has no values.
        {{"--test"}, "test", true, {}},
        {{"-test", "-other", "a"}, "test", true, {}},
        {{"-test", "--5"}, "test", true, {}},
        // Values run up to the next option.
        {{"-test", "a", "b", "-other", "c"}, "test", true, {"a", "b"}},
        {{"-test", "a", "b", "-other", "c"}, "other", true, {"c"}},
        {{"-test", "a b", "c"}, "test", true, {"a b", "c"}},
        // Only the first occurrence counts.
        {{"-test", "a", "-test", "b"}, "test", true, {"a"}},
        {{"-test", "-test", "b"}, "test", true, {}},
        // Names compare ignoring ASCII case, over their whole length, after one or two dashes.
        {{"-TeSt", "x"}, "test", true, {"x"}},
        {{"--test", "x"}, "TEST", true, {"x"}},
        {{"-batch"}, "batchmode", false, {}},
        {{"-batchmode"}, "batch", false, {}},
        {{"---test"}, "test", false, {}},
        {{"---test", "x"}, "-test", true, {"x"}},
        {{"test", "x"}, "test", false, {}},
        {{"prog", "x", "-test", "y"}, "test", true, {"y"}},
        // An empty argument, or "-" before a byte of 0x80 or above, is no value.
        {{"-test", "", "a"}, "test", true, {}},
        {{"-test", "-\xC3\xA9", "a"}, "test", true, {}},
        {{}, "test", false, {}},
    };
    for (const OptionCase& c : cases)
    {
        std::string trace = "arguments:";
        for (const char* argument : c.arguments)
            trace += std::string(" '") + argument + "'";
        SCOPED_TRACE(trace + ", option " + c.name);
        Setup(c.arguments);

        EXPECT_EQ(HasARGV(c.name), c.present);
        const dynamic_array<core::string> values = GetValuesForARGV(c.name);
        EXPECT_EQ(ToStrings(values), c.values);
        EXPECT_EQ(values.get_memory_label().identifier, kMemTempAlloc.identifier);
        EXPECT_EQ(std::string(GetFirstValueForARGV(c.name).c_str()), c.values.empty() ? "" : c.values[0]);
    }
}

TEST_F(ArgvTest, ArgumentsThatCountAsValues)
{
    const struct
    {
        const char* argument;
        bool value;
    } cases[] = {
        {"a", true},   {"-", true},   {"-9", true},   {"-0", true},     {"a-b", true},    {" ", true},    {"", false},
        {"-a", false}, {"--", false}, {"--5", false}, {"-\x80", false}, {"-\xFF", false}, {"-.5", false},
    };
    for (const auto& c : cases)
    {
        const char* argv[] = {"prog", c.argument};
        EXPECT_EQ(GetValueFromCommandLine(1, argv), c.value ? c.argument : nullptr) << "'" << c.argument << "'";
    }
}

TEST_F(ArgvTest, StoresTheHostsVector)
{
    EXPECT_EQ(GetArgc(), 0);
    EXPECT_FALSE(HasARGV(""));
    EXPECT_TRUE(GetValuesForARGV("test").empty());

    Setup({"prog", "-test"});
    EXPECT_EQ(GetArgc(), 2);
    EXPECT_EQ(GetArgv(), Arguments());

    // A second call replaces everything.
    Setup({"prog", "-batchmode"});
    EXPECT_FALSE(HasARGV("test"));
    EXPECT_TRUE(IsBatchmode());
    Setup({"prog"});
    EXPECT_FALSE(IsBatchmode());
}

struct RunModeCase
{
    std::vector<const char*> arguments;
    bool batchmode;
    bool noGraphics;
    bool testRun;
    bool automated;
    bool headless;
    bool human;
};

TEST_F(ArgvTest, RunModeFlags)
{
    const RunModeCase cases[] = {
        {{}, false, false, false, false, false, true},
        {{"-batchmode"}, true, false, false, false, false, false},
        {{"--batchmode"}, true, false, false, false, false, false},
        {{"-BatchMode"}, true, false, false, false, false, false},
        {{"-nographics"}, false, true, false, false, false, true},
        {{"-batchmode", "-nographics"}, true, true, false, false, true, false},
        {{"-headless"}, false, false, false, false, true, true},
        {{"-runtests"}, false, false, true, false, false, false},
        {{"--runtests"}, false, false, true, false, false, false},
        {{"-runeditortests"}, false, false, true, false, false, false},
        {{"--runeditortests"}, false, false, true, false, false, false},
        {{"-runNativeTests"}, false, false, true, false, false, false},
        {{"-automated"}, false, false, false, true, false, false},
        {{"--automated"}, false, false, false, true, false, false},
        {{"-batch", "-auto"}, false, false, false, false, false, true},
    };
    for (const RunModeCase& c : cases)
    {
        std::string trace = "arguments:";
        for (const char* argument : c.arguments)
            trace += std::string(" ") + argument;
        SCOPED_TRACE(trace);
        Setup(c.arguments);
        EXPECT_EQ(IsBatchmode(), c.batchmode);
        EXPECT_EQ(IsNoGraphics(), c.noGraphics);
        EXPECT_EQ(IsTestRun(), c.testRun);
        EXPECT_EQ(IsAutomated(), c.automated);
        EXPECT_EQ(IsHeadless(), c.headless);
        EXPECT_EQ(IsHumanControllingUs(), c.human);
        EXPECT_FALSE(HumanLaunchedViaCommandLine());
        EXPECT_FALSE(IsBuildingBuiltinResources());
        EXPECT_FALSE(IsBuildingAnyResources());
    }
}

TEST_F(ArgvTest, BatchmodeCanBeOverwritten)
{
    Setup({"-nographics"});
    SetIsBatchmode(true);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_TRUE(IsHeadless());
    EXPECT_FALSE(IsHumanControllingUs());
    SetIsBatchmode(false);
    EXPECT_FALSE(IsHeadless());
    EXPECT_TRUE(IsHumanControllingUs());
}

TEST_F(ArgvTest, HeadlessFromTheBootConfiguration)
{
    const char* bootArguments[] = {"-headless"};
    BootConfig::Init(bootArguments, 1);
    EXPECT_TRUE(IsHeadless());
    BootConfig::Init(nullptr, 0);
    EXPECT_FALSE(IsHeadless());
}

TEST_F(ArgvTest, RelaunchArgumentsAddOnlyMissingOptions)
{
    const char* const names[] = {"alpha", "beta", "gamma", "delta", nullptr};
    Setup({"prog", "-alpha", "1", "2", "--BETA", "-gamma", "x"});

    dynamic_array<core::string> arguments(kMemTempAlloc);
    arguments.emplace_back("--Gamma");
    arguments.emplace_back("kept");
    AppendRelaunchArguments(arguments, names);
    EXPECT_EQ(ToStrings(arguments), (std::vector<std::string>{"--Gamma", "kept", "-alpha", "1", "-beta"}));

    // The player keeps no option across a relaunch.
    AppendPersistentRelaunchArguments(arguments);
    EXPECT_EQ(arguments.size(), 5u);
}
} // namespace
