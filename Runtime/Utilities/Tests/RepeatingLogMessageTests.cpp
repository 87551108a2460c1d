// A repeated message is logged once until the state is cleared; outside the set's lifetime always.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/RepeatingLogMessage.h"

namespace
{
class RepeatingLogMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ClearRepeatingLogMessageState();
    }

    static void Log(const char* message, LogMessageFlags flags, int identifier)
    {
        LogRepeatingStringWithFlags(core::string(message, kMemTempAlloc), flags, identifier);
    }
};

TEST_F(RepeatingLogMessageTest, ATripleIsLoggedOnceAndAnyDifferenceLogsAgain)
{
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        Log("Texture is not readable", kLogModeWarning, 7);
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
    Log("Texture is not readable", kLogModeWarning, 8);
    Log("Texture is not readable", kLogModeLog, 7);
    Log("Texture is not readable!", kLogModeWarning, 7);
    Log("Texture is not readable", kLogModeWarning, -7);
    EXPECT_EQ(log.Count(LogType_Warning), 4u);
    EXPECT_EQ(log.Count(LogType_Log), 1u);
    // Each of them is remembered too.
    Log("Texture is not readable", kLogModeWarning, 8);
    Log("Texture is not readable", kLogModeLog, 7);
    Log("Texture is not readable!", kLogModeWarning, 7);
    EXPECT_EQ(log.Count(LogType_Warning), 4u);
    EXPECT_EQ(log.Count(LogType_Log), 1u);
    EXPECT_EQ(log.Texts(LogType_Warning)[0].rfind("Texture is not readable\n", 0), 0u) << log.Texts(LogType_Warning)[0];
}

TEST_F(RepeatingLogMessageTest, ClearingTheStateLetsTheFirstRepeatThrough)
{
    LogCapture log;
    Log("Shader not ready", kLogModeLog, 0);
    Log("Shader not ready", kLogModeLog, 0);
    ClearRepeatingLogMessageState();
    Log("Shader not ready", kLogModeLog, 0);
    Log("Shader not ready", kLogModeLog, 0);
    EXPECT_EQ(log.Count(LogType_Log), 2u);
}

TEST_F(RepeatingLogMessageTest, OrderIsByIdentifierThenFlagsThenText)
{
    const RepeatingLogMessage a(core::string("b"), kLogModeWarning, 1, kMemTempAlloc);
    const RepeatingLogMessage b(core::string("a"), kLogModeWarning, 2, kMemTempAlloc);
    const RepeatingLogMessage c(core::string("a"), kLogModeError, 2, kMemTempAlloc);
    const RepeatingLogMessage d(core::string("b"), kLogModeError, 2, kMemTempAlloc);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(c < b);
    EXPECT_TRUE(c < d);
    EXPECT_FALSE(d < c);
    EXPECT_FALSE(a < a);
}

TEST(RepeatingLogMessageBeforeStartUp, EveryMessageIsLogged)
{
    // The set exists only between the static initialisation run and the clean-up: run in a fresh
    // process, where neither has happened.
    EXPECT_EXIT(
        {
            size_t count;
            {
                LogCapture log;
                for (int i = 0; i < 3; ++i)
                    LogRepeatingStringWithFlags(core::string("early", kMemTempAlloc), kLogModeLog, 1);
                ClearRepeatingLogMessageState();
                count = log.Count(LogType_Log);
            }
            std::exit(count == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
