#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class LogCaptureTest : public LogPathTest
{
};

TEST_F(LogCaptureTest, RecordsInsteadOfPrinting)
{
    testing::internal::CaptureStdout();
    {
        LogCapture log;
        LogStringMsg("value %d", 3);
        WarningString("careful");
        printf_console("console %s", "text");
        EXPECT_EQ(log.Count(LogType_Log), 1u);
        EXPECT_EQ(log.Count(LogType_Warning), 1u);
        EXPECT_TRUE(log.Contains(LogType_Warning, "care"));
        EXPECT_FALSE(log.Contains(LogType_Log, "care"));
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].text, "value 3\n");
        EXPECT_EQ(entries[2].type, LogType_Debug);
        EXPECT_EQ(entries[2].text, "console text");
        log.Clear();
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LogCaptureTest, UnexpectedErrorsFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture log;
            ErrorString("surprise");
        },
        "Unexpected Error logged: surprise");
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture log;
            DebugStringToFile("bad state", "", 0, -1, kLogModeAssert);
        },
        "Unexpected Assert logged: bad state");
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture log;
            log.Expect(LogType_Error, "expected one");
            ErrorString("the expected one");
            ErrorString("surprise");
        },
        "Unexpected Error logged: surprise");
}

TEST_F(LogCaptureTest, ExpectedErrorsMustArrive)
{
    {
        LogCapture log;
        log.Expect(LogType_Error, "disk full");
        ErrorString("write failed: disk full");
        ErrorString("retry failed: disk full");
        WarningString("warnings never fail");
    }
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture log;
            log.Expect(LogType_Error, "disk full");
        },
        "Expected Error containing \"disk full\" was not logged");
}

TEST_F(LogCaptureTest, NestedCaptureRecordsAndRestoresTheOuterOne)
{
    const LogEntryHandler before = GetLogEntryHandler();
    {
        LogCapture outer;
        {
            LogCapture inner;
            LogString("inner");
            EXPECT_EQ(inner.Count(LogType_Log), 1u);
        }
        LogString("outer");
        EXPECT_EQ(outer.Texts(LogType_Log), std::vector<std::string>{"outer\n"});
    }
    EXPECT_EQ(GetLogEntryHandler(), before);
}
} // namespace
