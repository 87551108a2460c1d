#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"

namespace
{
class CleanLogHandlersTest : public LogPathTest
{
};

std::vector<std::string> s_Calls;

bool First(LogType type, const char* format, va_list args)
{
    s_Calls.push_back("first " + std::string(LogTypeToString(type)) + ": " + FormatArgs(format, args));
    return true;
}

bool Second(LogType type, const char* format, va_list args)
{
    s_Calls.push_back("second " + std::string(LogTypeToString(type)) + ": " + FormatArgs(format, args));
    return true;
}

TEST_F(CleanLogHandlersTest, EveryHandlerGetsItsOwnCopyOfTheArgumentsInListOrder)
{
    s_Calls.clear();
    AddCleanLogEntryHandler(First);
    AddCleanLogEntryHandler(Second);
    CleanLogHandler(LogType_Warning, "%s %d %s", "a", 12, "b");
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first Warning: a 12 b", "second Warning: a 12 b"}));
}

TEST_F(CleanLogHandlersTest, RemoveTakesEveryOccurrence)
{
    s_Calls.clear();
    AddCleanLogEntryHandler(First);
    AddCleanLogEntryHandler(Second);
    AddCleanLogEntryHandler(First);
    RemoveCleanLogEntryHandler(First);
    CleanLogHandler(LogType_Log, "x");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"second Log: x"});
}

TEST_F(CleanLogHandlersTest, ReleaseEmptiesTheList)
{
    s_Calls.clear();
    AddCleanLogEntryHandler(First);
    ReleaseLogHandlers();
    CleanLogHandler(LogType_Log, "x");
    ReleaseLogHandlers(); // twice is harmless
    EXPECT_TRUE(s_Calls.empty());

    AddCleanLogEntryHandler(Second);
    CleanLogHandler(LogType_Log, "y");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"second Log: y"});
}

// Adding handlers from a handler grows the list while it is being walked.
int s_GrownCalls = 0;

bool Grown(LogType, const char*, va_list)
{
    ++s_GrownCalls;
    return true;
}

bool Grower(LogType, const char*, va_list)
{
    RemoveCleanLogEntryHandler(Grower);
    for (int i = 0; i < 50; ++i)
        AddCleanLogEntryHandler(Grown);
    return true;
}

TEST_F(CleanLogHandlersTest, HandlerMayChangeTheListWhileItIsWalked)
{
    s_GrownCalls = 0;
    AddCleanLogEntryHandler(Grower);
    CleanLogHandler(LogType_Log, "x");
    const int firstWalk = s_GrownCalls;
    CleanLogHandler(LogType_Log, "x");
    EXPECT_EQ(s_GrownCalls - firstWalk, 50);
}
} // namespace
