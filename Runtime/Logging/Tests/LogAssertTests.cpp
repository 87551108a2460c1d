#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsErrorType(LogType type)
{
    return type == LogType_Error || type == LogType_Assert || type == LogType_Exception;
}

class LogAssertTest : public LogPathTest
{
};

// Expects an error-type console entry of this text, so that the capture does not report it.
void ExpectIfError(LogCapture& log, LogType printerType, const char* text)
{
    if (IsErrorType(printerType))
        log.Expect(printerType, text);
}

struct ModeCase
{
    int32_t mode;
    LogType logType;
    LogType printerType;
};

TEST_F(LogAssertTest, ModeWordSelectsLogTypeAndConsolePrinter)
{
    const ModeCase cases[] = {
        {0x1, LogType_Error, LogType_Error},
        {0x40, LogType_Error, LogType_Error},
        {0x100, LogType_Error, LogType_Error},
        {0x800, LogType_Error, LogType_Error},
        {0x2, LogType_Assert, LogType_Assert},
        {0x200000, LogType_Assert, LogType_Assert},
        {0x80, LogType_Warning, LogType_Warning},
        {0x200, LogType_Warning, LogType_Warning},
        {0x1000, LogType_Warning, LogType_Error},
        {0x4, LogType_Log, LogType_Log},
        {0x400, LogType_Log, LogType_Log},
        {0x0, LogType_Log, LogType_Error},
        {0x4000, LogType_Log, LogType_Error},
        {0x20000, LogType_Exception, LogType_Error},
        {0x20000 | 0x1 | 0x2, LogType_Exception, LogType_Assert},
        {0x1 | 0x200, LogType_Error, LogType_Warning},
        {0x1 | 0x404, LogType_Error, LogType_Log},
        {0x2 | 0x80, LogType_Assert, LogType_Warning},
        {0x200 | 0x2, LogType_Assert, LogType_Warning},
        {0x40400, LogType_Log, LogType_Log},
        {0x41000, LogType_Warning, LogType_Error},
        {0x40800, LogType_Error, LogType_Error},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        CleanHandlerRecorder clean;
        LogCapture log;
        ExpectIfError(log, c.printerType, "mode case");
        DebugStringToFile("mode case", __FILE__, __LINE__, -1, c.mode);

        ASSERT_EQ(clean.Calls().size(), 1u);
        EXPECT_EQ(clean.Calls()[0].type, c.logType);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.printerType);
        EXPECT_EQ(entries[0].text, "mode case\n");
    }
}

TEST_F(LogAssertTest, ConsoleLineEndsWithExactlyOneAddedNewline)
{
    const struct
    {
        const char* message;
        const char* printed;
    } cases[] = {
        {"hello", "hello\n"},
        {"hello\n", "hello\n"},
        {"", "\n"},
        {"two\nlines", "two\nlines\n"},
        {"blank line after\n\n", "blank line after\n\n"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        LogString(c.message);
        EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{c.printed}) << "message \"" << c.message << "\"";
    }
}

TEST_F(LogAssertTest, FormattedMessageIsNotTruncated)
{
    const std::string longText(5000, 'x');
    LogCapture log;
    LogStringMsg("%s|%d", longText.c_str(), 42);
    EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{longText + "|42\n"});
}

// Supplied traces (mode 0x400000) with the default ScriptOnly setting of errors and warnings.
struct SuppliedTraceCase
{
    const char* name;
    int32_t mode;
    const char* file;
    int32_t line;
    const char* trace;
    LogType printerType;
    const char* printed;
};

TEST_F(LogAssertTest, ConsoleLineWithSuppliedTrace)
{
    const int32_t script = kLogModeStacktraceIsPostprocessed | kLogModeIsCalledFromManaged;
    const SuppliedTraceCase cases[] = {
        {"script call gets a filename line", kLogModeScriptingError | script, "Assets/Player.cs", 42,
         "Player:Update()\n", LogType_Error, "msg\nPlayer:Update()\n\n(Filename: Assets/Player.cs Line: 42)\n\n"},
        {"script warning", kLogModeWarning | script, "Assets/Player.cs", 7, "Player:Update()\n", LogType_Warning,
         "msg\nPlayer:Update()\n\n(Filename: Assets/Player.cs Line: 7)\n\n"},
        {"log-call position is not printed", kLogModeScriptingError | script, "./Runtime/Export/Debug/Debug.bindings.h",
         42, "Player:Update()\n", LogType_Error, "msg\nPlayer:Update()\n\n"},
        {"native caller", kLogModeError | kLogModeStacktraceIsPostprocessed, "./Runtime/Foo.cpp", 42,
         "Player:Update()\n", LogType_Error, "msg\nPlayer:Update()\n\n"},
        {"line 0", kLogModeScriptingError | script, "Assets/Player.cs", 0, "Player:Update()\n", LogType_Error,
         "msg\nPlayer:Update()\n\n"},
        {"no file", kLogModeScriptingError | script, "", 42, "Player:Update()\n", LogType_Error,
         "msg\nPlayer:Update()\n\n"},
        {"leading newline dropped, trailing one added", kLogModeScriptingError | script, "Assets/Player.cs", 42,
         "\nPlayer:Update()", LogType_Error, "msg\nPlayer:Update()\n\n(Filename: Assets/Player.cs Line: 42)\n\n"},
        {"trace of a single newline", kLogModeScriptingError | kLogModeStacktraceIsPostprocessed, "", 0, "\n",
         LogType_Error, "msg\n\n\n"},
        {"no trace", kLogModeScriptingError | script, "Assets/Player.cs", 42, "", LogType_Error, "msg\n"},
        // Plain logs have the setting None: the supplied traces are discarded.
        {"setting None", kLogModeScriptingLog | script, "Assets/Player.cs", 42, "Player:Update()\n", LogType_Log,
         "msg\n"},
        {"no stack trace bit", kLogModeError | kLogModeDontExtractStacktrace | kLogModeStacktraceIsPostprocessed, "", 0,
         "Player:Update()\n", LogType_Error, "msg\n"},
    };
    for (const SuppliedTraceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ExpectIfError(log, c.printerType, "msg");
        DebugStringToFileData data;
        data.message = "msg";
        data.file = c.file;
        data.line = c.line;
        data.mode = c.mode;
        data.consoleStackTrace = c.trace;
        data.callbackStackTrace = c.trace;
        DebugStringToFile(data);

        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.printerType);
        EXPECT_EQ(entries[0].text, c.printed);
    }
}

TEST_F(LogAssertTest, ScriptErrorsAndWarningsPrintTheirTraceWhateverTheSetting)
{
    const struct
    {
        int32_t mode;
        LogType printerType;
        bool tracePrinted;
    } cases[] = {
        {kLogModeError | kLogModeDontExtractStacktrace, LogType_Error, false},
        {kLogModeScriptingError | kLogModeDontExtractStacktrace, LogType_Error, true},
        {kLogModeWarning | kLogModeDontExtractStacktrace, LogType_Warning, true},
        {kLogModeLog, LogType_Log, false}, // Log setting None
        {kLogModeScriptingLog | kLogModeDontExtractStacktrace, LogType_Log, false},
        {kLogModeError, LogType_Error, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        LogCapture log;
        ExpectIfError(log, c.printerType, "msg");
        DebugStringToFileData data;
        data.message = "msg";
        data.mode = c.mode;
        data.consoleStackTrace = "trace";
        DebugStringToFilePostprocessedStacktrace(data);
        EXPECT_EQ(log.Texts(c.printerType), std::vector<std::string>{c.tracePrinted ? "msg\ntrace\n\n" : "msg\n"});
    }
}

TEST_F(LogAssertTest, FullSettingPrintsTheNativeStackTrace)
{
    SetStackTraceLogType(LogType_Error, kStackTraceLogFull);
    CleanHandlerRecorder clean;
    LogCapture log;
    log.Expect(LogType_Error, "boom");
    DebugStringToFile("boom", "./Runtime/Foo.cpp", 12, -1, kLogModeError);

    const std::vector<std::string> texts = log.Texts(LogType_Error);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(StartsWith(texts[0], "boom\n")) << texts[0];
    EXPECT_NE(texts[0].find("DebugStringToFile"), std::string::npos) << texts[0];
    EXPECT_TRUE(EndsWith(texts[0], "\n\n")) << texts[0];
    EXPECT_EQ(texts[0].find("(Filename:"), std::string::npos) << texts[0];

    // Clean handlers get the bare message.
    ASSERT_EQ(clean.Calls().size(), 1u);
    EXPECT_EQ(clean.Calls()[0].text, "boom\n\n");
}

TEST_F(LogAssertTest, FullTraceOfAScriptCallPrintsNoFilenameLine)
{
    SetStackTraceLogType(LogType_Error, kStackTraceLogFull);
    LogCapture log;
    log.Expect(LogType_Error, "from script");
    DebugStringToFile("from script", "Assets/Player.cs", 42, -1, kLogModeScriptingError | kLogModeIsCalledFromManaged);

    const std::vector<std::string> texts = log.Texts(LogType_Error);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("DebugStringToFile"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("(Filename:"), std::string::npos) << texts[0];
}

TEST_F(LogAssertTest, NoStackTraceBitOverridesFullSetting)
{
    SetStackTraceLogType(LogType_Error, kStackTraceLogFull);
    LogCapture log;
    log.Expect(LogType_Error, "quiet");
    DebugStringToFile("quiet", "./Runtime/Foo.cpp", 12, -1, kLogModeError | kLogModeDontExtractStacktrace);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"quiet\n"});
}

TEST_F(LogAssertTest, FullTraceOfAnAssertionReachesCleanHandlers)
{
    SetStackTraceLogType(LogType_Assert, kStackTraceLogFull);
    CleanHandlerRecorder clean;
    LogCapture log;
    log.Expect(LogType_Assert, "x > 0");
    DebugStringToFile("x > 0", "./Runtime/Foo.cpp", 12, -1, kLogModeAssert);

    ASSERT_EQ(clean.Calls().size(), 1u);
    EXPECT_EQ(clean.Calls()[0].format, "Assertion failed: %s\n\n");
    EXPECT_TRUE(StartsWith(clean.Calls()[0].text, "Assertion failed: x > 0\n")) << clean.Calls()[0].text;
    EXPECT_NE(clean.Calls()[0].text.find("DebugStringToFile"), std::string::npos);
}

TEST_F(LogAssertTest, CleanHandlersReceiveBareMessageOrAssertionText)
{
    const struct
    {
        int32_t mode;
        const char* callbackTrace;
        LogType type;
        LogType printerType;
        const char* format;
        const char* text;
    } cases[] = {
        {kLogModeError, "", LogType_Error, LogType_Error, "%s\n\n", "msg\n\n"},
        {kLogModeWarning, "", LogType_Warning, LogType_Warning, "%s\n\n", "msg\n\n"},
        {kLogModeLog, "", LogType_Log, LogType_Log, "%s\n\n", "msg\n\n"},
        {kLogModeScriptingException, "", LogType_Exception, LogType_Error, "%s\n\n", "msg\n\n"},
        {kLogModeScriptingError | kLogModeStacktraceIsPostprocessed, "A:B()\n", LogType_Error, LogType_Error, "%s\n\n",
         "msg\n\n"},
        {kLogModeAssert, "", LogType_Assert, LogType_Assert, "Assertion failed: %s\n\n", "Assertion failed: msg\n\n"},
        {kLogModeScriptingAssertion | kLogModeStacktraceIsPostprocessed, "A:B()\n", LogType_Assert, LogType_Assert,
         "Assertion failed: %s\n\n", "Assertion failed: msg\nA:B()\n\n\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        CleanHandlerRecorder clean;
        LogCapture log;
        ExpectIfError(log, c.printerType, "msg");
        DebugStringToFileData data;
        data.message = "msg";
        data.mode = c.mode;
        data.callbackStackTrace = c.callbackTrace;
        DebugStringToFile(data);

        ASSERT_EQ(clean.Calls().size(), 1u);
        EXPECT_EQ(clean.Calls()[0].type, c.type);
        EXPECT_EQ(clean.Calls()[0].format, c.format);
        EXPECT_EQ(clean.Calls()[0].text, c.text);
    }
}

} // namespace

namespace
{
struct PreprocessorCall
{
    std::string message;
    std::string file;
    int32_t mode = 0;
    int32_t instanceID = 0;
    bool isCalledFromManaged = false;
    int calls = 0;
};

PreprocessorCall s_PreprocessorCall;
bool s_PreprocessorSetsPosition = true;

LinePathResult FakePreprocessor(std::string_view message, core::string& callbackStackTrace,
                                core::string& consoleStackTrace, const char* file, int32_t* line, int32_t* column,
                                int32_t mode, int32_t instanceID, bool isCalledFromManaged)
{
    s_PreprocessorCall.message = std::string(message);
    s_PreprocessorCall.file = file;
    s_PreprocessorCall.mode = mode;
    s_PreprocessorCall.instanceID = instanceID;
    s_PreprocessorCall.isCalledFromManaged = isCalledFromManaged;
    ++s_PreprocessorCall.calls;
    callbackStackTrace.assign("Enemy:Attack() (callback)");
    consoleStackTrace.assign("Enemy:Attack()");

    LinePathResult result;
    if (s_PreprocessorSetsPosition)
    {
        result.set = true;
        result.line = 17;
        result.path.assign("Assets/Enemy.cs");
    }
    else
    {
        *line = 3;
    }
    return result;
}

TEST_F(LogAssertTest, ScriptOnlySettingTakesTracesAndPositionFromThePreprocessor)
{
    RegisterLogPreprocessor(FakePreprocessor);
    s_PreprocessorCall = {};
    s_PreprocessorSetsPosition = true;
    CleanHandlerRecorder clean;
    LogCapture log;
    log.Expect(LogType_Assert, "hit");

    DebugStringToFileData data;
    data.message = "hit";
    data.file = "./Runtime/Export/Debug/Debug.bindings.h";
    data.line = 99;
    data.mode = kLogModeScriptingAssertion | kLogModeIsCalledFromManaged;
    data.instanceID = 1234;
    DebugStringToFile(data);

    EXPECT_EQ(s_PreprocessorCall.calls, 1);
    EXPECT_EQ(s_PreprocessorCall.message, "hit");
    EXPECT_EQ(s_PreprocessorCall.file, "./Runtime/Export/Debug/Debug.bindings.h");
    EXPECT_EQ(s_PreprocessorCall.mode, data.mode);
    EXPECT_EQ(s_PreprocessorCall.instanceID, 1234);
    EXPECT_TRUE(s_PreprocessorCall.isCalledFromManaged);
    EXPECT_EQ(log.Texts(LogType_Assert),
              std::vector<std::string>{"hit\nEnemy:Attack()\n\n(Filename: Assets/Enemy.cs Line: 17)\n\n"});
    ASSERT_EQ(clean.Calls().size(), 1u);
    EXPECT_EQ(clean.Calls()[0].text, "Assertion failed: hit\nEnemy:Attack() (callback)\n\n");
}

TEST_F(LogAssertTest, PreprocessorWithoutPositionKeepsTheRecordsFile)
{
    RegisterLogPreprocessor(FakePreprocessor);
    s_PreprocessorSetsPosition = false;
    LogCapture log;
    log.Expect(LogType_Error, "hit");
    DebugStringToFile("hit", "Assets/Other.cs", 99, -1, kLogModeScriptingError | kLogModeIsCalledFromManaged);
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"hit\nEnemy:Attack()\n\n(Filename: Assets/Other.cs Line: 3)\n\n"});
}

TEST_F(LogAssertTest, PreprocessorIsNotCalledForOtherSettings)
{
    RegisterLogPreprocessor(FakePreprocessor);
    s_PreprocessorCall = {};
    LogCapture log;
    log.Expect(LogType_Error, "hit");
    LogString("hit");                                                                   // setting None
    DebugStringToFile("hit", "", 0, -1, kLogModeError | kLogModeDontExtractStacktrace); // forced None
    EXPECT_EQ(s_PreprocessorCall.calls, 0);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"hit\n"});
}

TEST_F(LogAssertTest, ScriptOnlyWithoutPreprocessorPrintsNoTrace)
{
    LogCapture log;
    log.Expect(LogType_Error, "plain");
    DebugStringToFile("plain", "Assets/Player.cs", 5, -1, kLogModeScriptingError | kLogModeIsCalledFromManaged);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"plain\n"});
}

// Handlers that log again from inside themselves, as a badly written one would.
int s_ReentrantCalls = 0;

bool ReentrantLogEntryHandler(LogType, const char*, va_list)
{
    ++s_ReentrantCalls;
    LogString("logged from the handler");
    return false;
}

bool ReentrantCleanHandler(LogType, const char*, va_list)
{
    ++s_ReentrantCalls;
    LogString("logged from the clean handler");
    return false;
}

TEST_F(LogAssertTest, LogEntryHandlerThatLogsIsCalledAtDepthOneAndTwoOnly)
{
    const LogEntryHandler previous = GetLogEntryHandler();
    SetLogEntryHandler(ReentrantLogEntryHandler);
    s_ReentrantCalls = 0;
    LogString("outer");
    EXPECT_EQ(s_ReentrantCalls, 2);
    // The depth is back to zero for the next message.
    LogString("outer again");
    EXPECT_EQ(s_ReentrantCalls, 4);
    SetLogEntryHandler(previous);
}

TEST_F(LogAssertTest, CleanHandlerThatLogsReentersTheHandlerList)
{
    LogCapture log;
    AddCleanLogEntryHandler(ReentrantCleanHandler);
    s_ReentrantCalls = 0;
    LogString("outer");
    RemoveCleanLogEntryHandler(ReentrantCleanHandler);

    EXPECT_EQ(s_ReentrantCalls, 2);
    // Depth 1 and 2 print (the inner message first); depth 3 is dropped.
    EXPECT_EQ(log.Texts(LogType_Log), (std::vector<std::string>{"logged from the clean handler\n", "outer\n"}));
}

bool StderrLogEntryHandler(LogType, const char* format, va_list args)
{
    fprintf(stderr, "console: %s", FormatArgs(format, args).c_str());
    return false;
}

bool StderrCleanHandler(LogType, const char* format, va_list args)
{
    fprintf(stderr, "clean: %s", FormatArgs(format, args).c_str());
    return false;
}

TEST_F(LogAssertTest, FatalMessageIsDeliveredThenTrapRaised)
{
    EXPECT_EXIT(
        {
            SetLogEntryHandler(StderrLogEntryHandler);
            AddCleanLogEntryHandler(StderrCleanHandler);
            FatalErrorString("fatal boom");
            fprintf(stderr, "still running\n");
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "clean: fatal boom\n\nconsole: fatal boom\n$");
    EXPECT_EXIT(
        {
            SetLogEntryHandler(StderrLogEntryHandler);
            FatalErrorMsg("fatal %d", 7);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "console: fatal 7\n$");
}

int s_FatalDepth = 0;

bool FatalAtDepthThreeHandler(LogType, const char* format, va_list args)
{
    fprintf(stderr, "console: %s", FormatArgs(format, args).c_str());
    ++s_FatalDepth;
    if (s_FatalDepth == 1)
        LogString("depth two");
    else if (s_FatalDepth == 2)
        FatalErrorString("depth three");
    return false;
}

TEST_F(LogAssertTest, FatalMessageDroppedForItsDepthStillStopsTheProcess)
{
    EXPECT_EXIT(
        {
            SetLogEntryHandler(FatalAtDepthThreeHandler);
            LogString("depth one");
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "^console: depth one\nconsole: depth two\n$");
}

TEST_F(LogAssertTest, ScriptLogCallModeWords)
{
    const struct
    {
        int type;
        LogOption options;
        int32_t mode;
    } cases[] = {
        {LogType_Error, kLogOptionNone, 0x100},         {LogType_Assert, kLogOptionNone, 0x200000},
        {LogType_Warning, kLogOptionNone, 0x200},       {LogType_Log, kLogOptionNone, 0x400},
        {LogType_Exception, kLogOptionNone, 0x20000},   {LogType_Debug, kLogOptionNone, 0x200000},
        {LogType_Log, kLogOptionNoStacktrace, 0x40400}, {LogType_Error, kLogOptionNoStacktrace, 0x40100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogTypeOptionsToLogMessageFlags(static_cast<LogType>(c.type), c.options), c.mode)
            << "type " << c.type << " options " << c.options;
}

TEST_F(LogAssertTest, LogTypeNames)
{
    const char* const names[] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};
    for (int type = 0; type < LogType_NumLevels; ++type)
        EXPECT_STREQ(LogTypeToString(static_cast<LogType>(type)), names[type]);
    EXPECT_STREQ(LogTypeToString(LogType_NumLevels), "");
}

bool SilentCleanHandler(LogType, const char*, va_list)
{
    return false;
}

TEST_F(LogAssertTest, ThreadsLogConcurrentlyWhileCleanHandlersChange)
{
    constexpr int kThreads = 4;
    constexpr int kMessagesPerThread = 200;
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kMessagesPerThread; ++i)
                    LogStringMsg("thread %d message %d", t, i);
            });
    }
    for (int i = 0; i < 500; ++i)
    {
        AddCleanLogEntryHandler(SilentCleanHandler);
        RemoveCleanLogEntryHandler(SilentCleanHandler);
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(log.Count(LogType_Log), static_cast<size_t>(kThreads * kMessagesPerThread));
    EXPECT_TRUE(log.Contains(LogType_Log, "thread 3 message 199\n"));
}
} // namespace
