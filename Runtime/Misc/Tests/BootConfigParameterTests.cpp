#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Testing/LogCapture.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using BootConfig::LinkedParameter;
using BootConfig::Parameter;
using BootConfig::ParameterData;

namespace
{
Parameter<int> s_WorkerCount("test-job-worker-count", -1);
Parameter<bool> s_Batching("test-job-batching", false);
Parameter<unsigned long long> s_BlockSize("memorysetup-test-block-size", 4194304ull);
Parameter<const char*> s_Address("test-listen-address", "0.0.0.0");
Parameter<PlayerConnectionInitiateMode> s_Mode("test-connection-mode", PlayerConnectionInitiateMode::Listen);
Parameter<unsigned int> s_Guid("test-connection-guid", 0);
Parameter<long long> s_Offset("test-offset", -1);

class BootConfigParameter : public testing::Test
{
protected:
    void TearDown() override { BootConfig::GetGlobalConfig().RemoveAll(); }
};

TEST_F(BootConfigParameter, AbsentKeyReadsTheDefault)
{
    EXPECT_EQ(s_WorkerCount, -1);
    EXPECT_FALSE(s_Batching);
    EXPECT_EQ(s_BlockSize, 4194304ull);
    EXPECT_STREQ(s_Address, "0.0.0.0");
    EXPECT_EQ(s_Mode, PlayerConnectionInitiateMode::Listen);
}

TEST_F(BootConfigParameter, ReadsTheGlobalConfigurationWithoutCaching)
{
    BootConfig::Data& config = BootConfig::GetGlobalConfig();
    config.Set("TEST-JOB-WORKER-COUNT", "4");
    EXPECT_EQ(s_WorkerCount, 4);
    config.Set("test-job-worker-count", "6");
    EXPECT_EQ(s_WorkerCount, 6);
    config.Set("test-connection-mode", "connect");
    EXPECT_EQ(s_Mode, PlayerConnectionInitiateMode::Connect);
}

TEST_F(BootConfigParameter, CommandLineKeyWithoutValue)
{
    const char* arguments[] = {"-test-job-batching", "-test-listen-address", "-test-job-worker-count"};
    BootConfig::Init(arguments, 3);
    EXPECT_TRUE(s_Batching);
    EXPECT_EQ(s_Address[0], nullptr);
    EXPECT_EQ(s_WorkerCount, -1);
}

TEST_F(BootConfigParameter, RefusedValuesAreReportedAndReadTheDefault)
{
    const std::string intRange = "(expected a whole number from -2147483648 to 2147483647); using -1\n";
    const std::string unsignedRange = "(expected a whole number from 0 to 4294967295); using 0\n";
    const std::string longRange =
        "(expected a whole number from -9223372036854775808 to 9223372036854775807); using -1\n";
    const std::string blockRange = "(expected a whole number from 0 to 18446744073709551615); using 4194304\n";
    const std::string boolNames = "(expected true, yes, 1, on, false, no, 0 or off); using false\n";
    const std::string modeNames = "(expected None, Connect or Listen); using Listen\n";
    struct Case
    {
        const LinkedParameter* option;
        const char* text;
        const char* read;
        std::string refusal; // the logged error after the key and the value; empty: none
    };
    const Case cases[] = {
        {&s_WorkerCount, "4", "4", ""},
        {&s_WorkerCount, " \t-12 ", "-12", ""},
        {&s_WorkerCount, "-2147483648", "-2147483648", ""},
        {&s_WorkerCount, "", "-1", ""},
        {&s_WorkerCount, "4294967296", "-1", intRange},
        {&s_WorkerCount, "99999999999", "-1", intRange},
        {&s_WorkerCount, "abc", "-1", intRange},
        {&s_WorkerCount, "12abc", "-1", intRange},
        {&s_WorkerCount, "0x10", "-1", intRange},
        {&s_WorkerCount, "   ", "-1", intRange},
        {&s_Guid, "4294967295", "4294967295", ""},
        {&s_Guid, "4294967296", "0", unsignedRange},
        {&s_Guid, "-1", "0", unsignedRange},
        {&s_Offset, "-99999999999", "-99999999999", ""},
        {&s_Offset, "9223372036854775808", "-1", longRange},
        {&s_BlockSize, "1048576", "1048576", ""},
        {&s_BlockSize, "18446744073709551616", "4194304", blockRange},
        {&s_BlockSize, "-1", "4194304", blockRange},
        {&s_BlockSize, "4 MiB", "4194304", blockRange},
        {&s_Batching, "", "true", ""},
        {&s_Batching, "Off", "false", ""},
        {&s_Batching, "perhaps", "false", boolNames},
        {&s_Batching, " true", "false", boolNames},
        {&s_Batching, "2", "false", boolNames},
        {&s_Mode, "connect", "Connect", ""},
        {&s_Mode, "", "Listen", ""},
        {&s_Mode, "Listener", "Listen", modeNames},
        {&s_Mode, "1", "Listen", modeNames},
        {&s_Address, "not checked", "not checked", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.option->GetKey()) + " = '" + c.text + "'");
        BootConfig::GetGlobalConfig().Set(c.option->GetKey(), c.text);
        std::vector<std::string> expected;
        LogCapture log;
        if (!c.refusal.empty())
        {
            expected.push_back(std::string("Boot option '") + c.option->GetKey() + "' refused the value '" + c.text +
                               "' " + c.refusal);
            log.Expect(LogType_Error, expected.back());
        }
        char read[32];
        c.option->FormatValue(read, sizeof(read));
        EXPECT_STREQ(read, c.read);
        EXPECT_EQ(log.Texts(LogType_Error), expected);
    }
}

TEST_F(BootConfigParameter, ARefusedValueIsReportedOnceHoweverOftenItIsRead)
{
    LogCapture log;
    log.Expect(LogType_Error, "Boot option 'test-job-worker-count' refused");
    BootConfig::GetGlobalConfig().Set("test-job-worker-count", "many");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s_WorkerCount, -1);
    BootConfig::GetGlobalConfig().Set("test-job-worker-count", "more");
    EXPECT_EQ(s_WorkerCount, -1);
    BootConfig::GetGlobalConfig().Set("test-job-worker-count", "4");
    EXPECT_EQ(s_WorkerCount, 4);
    BootConfig::GetGlobalConfig().Set("test-job-worker-count", "more");
    EXPECT_EQ(s_WorkerCount, -1);
    EXPECT_EQ(log.Texts(LogType_Error),
              (std::vector<std::string>{"Boot option 'test-job-worker-count' refused the value 'many' (expected a "
                                        "whole number from -2147483648 to 2147483647); using -1\n",
                                        "Boot option 'test-job-worker-count' refused the value 'more' (expected a "
                                        "whole number from -2147483648 to 2147483647); using -1\n"}));
}

TEST(BootConfigParameterData, IndexReadsThatValueAndPastTheEndParsesNull)
{
    BootConfig::Data config;
    config.Append("sizes", "1");
    config.Append("sizes", "2");
    const ParameterData<int> sizes("sizes", config, 9);
    const ParameterData<bool> flag("sizes", config, false);
    const ParameterData<int> absent("absent", config, 9);
    EXPECT_EQ(sizes[0], 1);
    EXPECT_EQ(sizes[1], 2);
    EXPECT_EQ(sizes[2], 9); // a null text gives the default
    EXPECT_TRUE(flag[2]);   // ... which for a bool reads true
    EXPECT_EQ(absent[0], 9);
}

TEST(BootConfigOptionList, DeclaredOptionsAreListedWithTheirValues)
{
    BootConfig::GetGlobalConfig().Set("memorysetup-test-block-size", "1048576");
    std::string listed;
    for (const LinkedParameter* option = LinkedParameter::g_FirstParameter; option != nullptr;
         option = option->GetNext())
    {
        // The library declares memorysetup- options of its own: only this file's are listed here.
        if (std::strncmp(option->GetKey(), "memorysetup-test-", 17) != 0)
            continue;
        char value[32];
        option->FormatValue(value, sizeof(value));
        listed += std::string(option->GetKey()) + "=" + value + ";";
    }
    BootConfig::GetGlobalConfig().RemoveAll();
    EXPECT_EQ(listed, "memorysetup-test-block-size=1048576;");
    EXPECT_EQ(LinkedParameter::g_LastParameter->GetNext(), nullptr);
}

// Runs each case on an empty option list so head and tail repair are visible.
class BootConfigOptionListLinks : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedFirst = LinkedParameter::g_FirstParameter;
        m_SavedLast = LinkedParameter::g_LastParameter;
        LinkedParameter::g_FirstParameter = nullptr;
        LinkedParameter::g_LastParameter = nullptr;
        m_A.emplace("a", 1);
        m_B.emplace("b", 2);
        m_C.emplace("c", 3);
    }

    void TearDown() override
    {
        m_C.reset();
        m_B.reset();
        m_A.reset();
        EXPECT_EQ(LinkedParameter::g_FirstParameter, nullptr);
        EXPECT_EQ(LinkedParameter::g_LastParameter, nullptr);
        LinkedParameter::g_FirstParameter = m_SavedFirst;
        LinkedParameter::g_LastParameter = m_SavedLast;
    }

    static std::string Keys()
    {
        std::string keys;
        for (const LinkedParameter* option = LinkedParameter::g_FirstParameter; option != nullptr;
             option = option->GetNext())
            keys += option->GetKey();
        return keys;
    }

    std::optional<Parameter<int>> m_A, m_B, m_C;

private:
    LinkedParameter* m_SavedFirst = nullptr;
    LinkedParameter* m_SavedLast = nullptr;
};

TEST_F(BootConfigOptionListLinks, ConstructionAppends)
{
    EXPECT_EQ(Keys(), "abc");
    EXPECT_EQ(LinkedParameter::g_FirstParameter, &*m_A);
    EXPECT_EQ(LinkedParameter::g_LastParameter, &*m_C);
}

TEST_F(BootConfigOptionListLinks, UnlinkingTheMiddleKeepsHeadAndTail)
{
    m_B.reset();
    EXPECT_EQ(Keys(), "ac");
    EXPECT_EQ(LinkedParameter::g_FirstParameter, &*m_A);
    EXPECT_EQ(LinkedParameter::g_LastParameter, &*m_C);
}

TEST_F(BootConfigOptionListLinks, UnlinkingTheHeadMovesTheHead)
{
    m_A.reset();
    EXPECT_EQ(Keys(), "bc");
    EXPECT_EQ(LinkedParameter::g_FirstParameter, &*m_B);
}

TEST_F(BootConfigOptionListLinks, UnlinkingTheTailMovesTheTail)
{
    m_C.reset();
    EXPECT_EQ(Keys(), "ab");
    EXPECT_EQ(LinkedParameter::g_LastParameter, &*m_B);
    m_C.emplace("c", 3);
    EXPECT_EQ(Keys(), "abc");
}

TEST_F(BootConfigOptionListLinks, UnlinkingEverythingEmptiesTheList)
{
    m_A.reset();
    m_C.reset();
    m_B.reset();
    EXPECT_EQ(Keys(), "");
}
} // namespace
