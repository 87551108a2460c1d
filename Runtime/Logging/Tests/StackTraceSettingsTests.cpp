#include <gtest/gtest.h>

#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class StackTraceSettingsTest : public LogPathTest
{
protected:
    static void ExpectAll(const StackTraceLogType (&expected)[LogType_NumLevels])
    {
        for (int type = 0; type < LogType_NumLevels; ++type)
            EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(type)), expected[type])
                << LogTypeToString(static_cast<LogType>(type));
    }
};

constexpr StackTraceLogType None = kStackTraceLogNone;
constexpr StackTraceLogType ScriptOnly = kStackTraceLogScriptOnly;
constexpr StackTraceLogType Full = kStackTraceLogFull;

TEST_F(StackTraceSettingsTest, StartUpValuesAreScriptOnlyExceptForLogs)
{
    ExpectAll({ScriptOnly, ScriptOnly, ScriptOnly, None, ScriptOnly, ScriptOnly});
}

TEST_F(StackTraceSettingsTest, OverrideWinsUntilCleared)
{
    SetStackTraceLogTypeOverride(LogType_Warning, Full);
    ExpectAll({ScriptOnly, ScriptOnly, Full, None, ScriptOnly, ScriptOnly});

    SetStackTraceLogType(None);
    ExpectAll({None, None, Full, None, None, None});
    SetStackTraceLogType(LogType_Warning, ScriptOnly);
    ExpectAll({None, None, Full, None, None, None});

    // Clearing the override leaves the entry as it is, until the next setting.
    SetStackTraceLogTypeOverride(LogType_Warning, kStackTraceLogNoOverride);
    ExpectAll({None, None, Full, None, None, None});
    SetStackTraceLogType(LogType_Warning, ScriptOnly);
    ExpectAll({None, None, ScriptOnly, None, None, None});
}

TEST_F(StackTraceSettingsTest, OverrideOfEveryType)
{
    SetStackTraceLogTypeOverride(Full);
    ExpectAll({Full, Full, Full, Full, Full, Full});
    SetStackTraceLogType(None);
    SetStackTraceLogType(LogType_Log, ScriptOnly);
    ExpectAll({Full, Full, Full, Full, Full, Full});

    SetStackTraceLogTypeOverride(kStackTraceLogNoOverride);
    ExpectAll({Full, Full, Full, Full, Full, Full});
    SetStackTraceLogType(LogType_Log, ScriptOnly);
    ExpectAll({Full, Full, Full, ScriptOnly, Full, Full});
}

TEST_F(StackTraceSettingsTest, InvalidLogTypeIsRefusedWithAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "Invalid log type 6 for the stack trace setting.");
    SetStackTraceLogType(LogType_NumLevels, Full);
    SetStackTraceLogTypeOverride(LogType_NumLevels, Full);
    EXPECT_EQ(GetStackTraceLogType(LogType_NumLevels), None);
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    ExpectAll({ScriptOnly, ScriptOnly, ScriptOnly, None, ScriptOnly, ScriptOnly});
}
} // namespace
