#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Installs a log-entry handler for one test and puts the previous one back.
class ConsoleOutputTest : public LogPathTest
{
protected:
    void SetUp() override
    {
        LogPathTest::SetUp();
        m_Previous = GetLogEntryHandler();
        s_HandlerTexts.clear();
    }
    void TearDown() override
    {
        SetLogEntryHandler(m_Previous);
        LogPathTest::TearDown();
    }

    static bool Swallow(LogType, const char* format, va_list args)
    {
        s_HandlerTexts.push_back(FormatArgs(format, args));
        return false;
    }
    static bool PassOn(LogType, const char* format, va_list args)
    {
        s_HandlerTexts.push_back(FormatArgs(format, args));
        return true;
    }

    static inline std::vector<std::string> s_HandlerTexts;

private:
    LogEntryHandler m_Previous = nullptr;
};

TEST_F(ConsoleOutputTest, WithoutHandlerTextGoesToStandardOutput)
{
    SetLogEntryHandler(nullptr);
    testing::internal::CaptureStdout();
    printf_console("plain %d\n", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain 5\n");
}

TEST_F(ConsoleOutputTest, HandlerReturningFalseKeepsStandardOutputClean)
{
    SetLogEntryHandler(Swallow);
    testing::internal::CaptureStdout();
    printf_console("quiet %s\n", "console");
    LogString("quiet log");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s_HandlerTexts, (std::vector<std::string>{"quiet console\n", "quiet log\n"}));
}

TEST_F(ConsoleOutputTest, HandlerReturningTrueAlsoPrints)
{
    SetLogEntryHandler(PassOn);
    testing::internal::CaptureStdout();
    printf_console("both %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "both 2\n");
    EXPECT_EQ(s_HandlerTexts, std::vector<std::string>{"both 2\n"});
}

TEST_F(ConsoleOutputTest, RealStdoutBypassesTheHandler)
{
    SetLogEntryHandler(Swallow);
    testing::internal::CaptureStdout();
    print_realstdout("raw text", 3, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "raw");
    EXPECT_TRUE(s_HandlerTexts.empty());
}

TEST_F(ConsoleOutputTest, PrintersPassTheirHandlerType)
{
    LogCapture log;
    log.Expect(LogType_Assert, "assert 3");
    log.Expect(LogType_Error, "error 4");
    InternalLogConsole("log %d", 1);
    InternalWarningConsole("warning %d", 2);
    InternalAssertConsole("assert %d", 3);
    InternalErrorConsole("error %d", 4);
    printf_console("debug %d", 5);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 5u);
    const LogType types[] = {LogType_Log, LogType_Warning, LogType_Assert, LogType_Error, LogType_Debug};
    const char* const texts[] = {"log 1", "warning 2", "assert 3", "error 4", "debug 5"};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].type, types[i]);
        EXPECT_EQ(entries[i].text, texts[i]);
    }
}

TEST_F(ConsoleOutputTest, TextLineByLine)
{
    const std::string longLine(2000, 'y');
    const struct
    {
        std::string text;
        int maxLineLength;
        std::vector<std::string> printed;
    } cases[] = {
        {"one\ntwo", -1, {"one\n", "two\n"}},
        {"\r\n\nfirst\r\n\r\n\nsecond\rthird\n", -1, {"first\n", "second\n", "third\n"}},
        {"abcdefg", 3, {"abc\n", "def\n", "g\n"}},
        {"abc\ndefgh\n", 3, {"abc\n", "def\n", "gh\n"}},
        {"", -1, {}},
        {"\n\r\n", -1, {}},
        {longLine, -1, {std::string(1023, 'y') + "\n", std::string(977, 'y') + "\n"}},
        {longLine, 1500, {std::string(1500, 'y') + "\n", std::string(500, 'y') + "\n"}},
        {"abc", 0, {"abc\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text.substr(0, 40) << "\" max " << c.maxLineLength);
        LogCapture log;
        DebugTextLineByLine(c.text.c_str(), c.maxLineLength);
        EXPECT_EQ(log.Texts(LogType_Debug), c.printed);
        EXPECT_EQ(log.Entries().size(), c.printed.size());
        for (const LogCapture::Entry& entry : log.Entries())
            EXPECT_EQ(entry.type, LogType_Debug);
    }
}

TEST_F(ConsoleOutputTest, ConsoleFileIsNotAvailable)
{
    EXPECT_STREQ(GetConsoleLogPath(), "");
    CleanHandlerRecorder clean;
    LogCapture log;
    log.Expect(LogType_Error, "Opening Console File");
    DeveloperConsole_OpenConsoleFile();
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"Opening Console File is not supported on this platform.\n"});
    ASSERT_EQ(clean.Calls().size(), 1u);
    EXPECT_EQ(clean.Calls()[0].type, LogType_Error);
}
} // namespace
