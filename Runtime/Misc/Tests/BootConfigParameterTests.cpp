#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfigParameter.h"

#include <cstring>
#include <optional>
#include <string>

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

TEST_F(BootConfigParameter, UnparsableValueReadsTheDefault)
{
    BootConfig::GetGlobalConfig().Set("test-job-worker-count", "many");
    BootConfig::GetGlobalConfig().Set("test-job-batching", "perhaps");
    EXPECT_EQ(s_WorkerCount, -1);
    EXPECT_FALSE(s_Batching);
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
        // The engine declares "memorysetup-" options of its own: only this file's are looked at.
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
