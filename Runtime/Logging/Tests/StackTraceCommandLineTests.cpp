#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
constexpr StackTraceLogType N = kStackTraceLogNone;
constexpr StackTraceLogType S = kStackTraceLogScriptOnly;
constexpr StackTraceLogType F = kStackTraceLogFull;

class StackTraceCommandLineTest : public LogPathTest
{
protected:
    ScopedCommandLine m_CommandLine;
};

struct OptionCase
{
    std::vector<const char*> arguments;
    StackTraceLogType expected[LogType_NumLevels]; // Error, Assert, Warning, Log, Exception, Debug
    std::vector<std::string> errors = {};
};

const char kUnknownSetting[] = "(expected None, ScriptOnly or Full); it is ignored\n";
const char kUnknownLogType[] = "(expected Error, Assert, Warning, Log, Exception or Debug); it is ignored\n";

std::string RefusedOption(const char* option, const char* value, const char* expected)
{
    return std::string("Command-line option '-") + option + "' refused the value '" + value + "' " + expected;
}

TEST_F(StackTraceCommandLineTest, OptionsSetOverridesOfTheLogTypes)
{
    const OptionCase cases[] = {
        {{"prog"}, {S, S, S, N, S, S}},
        {{"prog", "-stackTraceLogType", "None"}, {N, N, N, N, N, N}},
        {{"prog", "-stackTraceLogType", "ScriptOnly"}, {S, S, S, S, S, S}},
        {{"prog", "-stackTraceLogType", "Full"}, {F, F, F, F, F, F}},
        {{"prog", "--STACKTRACELOGTYPE", "Full"}, {F, F, F, F, F, F}},
        {{"prog", "-stackTraceLogType", "None", "Full"}, {N, N, N, N, N, N}},
        // The value is matched exactly; anything else is reported and changes nothing.
        {{"prog", "-stackTraceLogType", "full"},
         {S, S, S, N, S, S},
         {RefusedOption("stackTraceLogType", "full", kUnknownSetting)}},
        {{"prog", "-stackTraceLogType", "Bogus"},
         {S, S, S, N, S, S},
         {RefusedOption("stackTraceLogType", "Bogus", kUnknownSetting)}},
        {{"prog", "-stackTraceLogType"}, {S, S, S, N, S, S}},
        {{"prog", "-stackTraceLogType", "-forceFullStacktrace", "Log"}, {S, S, S, F, S, S}},
        {{"prog", "-forceFullStacktrace", "Error", "Log"}, {F, S, S, F, S, S}},
        {{"prog", "-forceFullStacktrace", "Debug", "warning", "Exception"},
         {S, S, S, N, F, F},
         {RefusedOption("forceFullStacktrace", "warning", kUnknownLogType)}},
        {{"prog", "-forceFullStacktrace", "Assert", "Assert", "Full"},
         {S, F, S, N, S, S},
         {RefusedOption("forceFullStacktrace", "Full", kUnknownLogType)}},
        {{"prog", "-forceFullStacktrace"}, {S, S, S, N, S, S}},
        {{"prog", "-stackTraceLogType", "None", "-forceFullStacktrace", "Warning"}, {N, N, F, N, N, N}},
        {{"prog", "-forceFullStacktrace", "Warning", "-stackTraceLogType", "None"}, {N, N, F, N, N, N}},
    };
    for (const OptionCase& c : cases)
    {
        std::string trace;
        for (const char* argument : c.arguments)
            trace += std::string(" ") + argument;
        SCOPED_TRACE(trace);
        RestoreDefaultStackTraceSettings();
        m_CommandLine.Setup(c.arguments);
        LogCapture log;
        for (const std::string& error : c.errors)
            log.Expect(LogType_Error, error);
        SetupStacktraceTypes();
        for (int type = 0; type < LogType_NumLevels; ++type)
            EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(type)), c.expected[type])
                << LogTypeToString(static_cast<LogType>(type));
        EXPECT_EQ(log.Texts(LogType_Error), c.errors);
    }
}

TEST_F(StackTraceCommandLineTest, CommandLineWinsOverLaterSettings)
{
    m_CommandLine.Setup({"prog", "-stackTraceLogType", "None", "-forceFullStacktrace", "Log"});
    SetupStacktraceTypes();
    SetStackTraceLogType(kStackTraceLogFull);
    SetStackTraceLogType(LogType_Log, kStackTraceLogScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType_Error), kStackTraceLogNone);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), kStackTraceLogFull);
}

TEST_F(StackTraceCommandLineTest, ConsoleLinesFollowTheOptions)
{
    // An error with its trace supplied: printed with the ScriptOnly default, dropped with None.
    DebugStringToFileData data;
    data.message = "script error";
    data.consoleStackTrace = "Player:Update()\n";
    data.callbackStackTrace = "Player:Update()\n";
    data.mode = kLogModeError | kLogModeStacktraceIsPostprocessed;
    {
        LogCapture log;
        log.Expect(LogType_Error, "script error");
        DebugStringToFile(data);
        EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"script error\nPlayer:Update()\n\n"});
    }

    m_CommandLine.Setup({"prog", "-stackTraceLogType", "None"});
    SetupStacktraceTypes();
    {
        LogCapture log;
        log.Expect(LogType_Error, "script error");
        DebugStringToFile(data);
        EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"script error\n"});
    }

    // Plain logs get the native trace when forced to Full.
    m_CommandLine.Setup({"prog", "-forceFullStacktrace", "Log"});
    SetupStacktraceTypes();
    LogCapture log;
    LogString("plain log");
    const std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("plain log\n", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("DebugStringToFile"), std::string::npos) << texts[0];
}

void PrintLogStackTraceSetting(void*)
{
    fprintf(stderr, "Log stack trace at start-up: %d\n", static_cast<int>(GetStackTraceLogType(LogType_Log)));
}

// Starts the engine the way the host does, with a record that runs right after the stack-trace one.
void StartEngineWithForcedLogTraces()
{
    static const char* arguments[] = {"prog", "-forceFullStacktrace", "Log", nullptr};
    SetupArgv(3, arguments);
    static RegisterRuntimeInitializeAndCleanup s_Early(PrintLogStackTraceSetting, nullptr, INT32_MIN + 1);
    RuntimeInitialize();
}

TEST(StackTraceCommandLineInEngine, OptionsApplyBeforeEveryOtherStartUpRecord)
{
    // Engine start happens once per process: run it in a child.
    EXPECT_EXIT(
        {
            StartEngineWithForcedLogTraces();
            exit(0);
        },
        testing::ExitedWithCode(0), "Log stack trace at start-up: 2\n");
}
} // namespace
