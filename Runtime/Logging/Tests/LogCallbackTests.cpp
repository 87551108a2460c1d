#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/Tests/LogTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// What a log callback received.
struct Notification
{
    std::string message;
    std::string file;
    int32_t line;
    int32_t mode;
    LogType type;
    bool mainThread;
    const void* userData;
};

std::vector<Notification> s_Notifications;
// Calls of the log callbacks, clean handlers and console, in order.
std::vector<std::string> s_Order;

void OnLog(const DebugStringToFileData& data, LogType type, bool mainThread)
{
    s_Notifications.push_back({data.message, data.file, data.line, data.mode, type, mainThread, nullptr});
    s_Order.push_back(std::string("callback ") + data.message);
}

void OnLogWithUserData(const void* userData, const DebugStringToFileData& data, LogType type, bool mainThread)
{
    s_Notifications.push_back({data.message, data.file, data.line, data.mode, type, mainThread, userData});
}

// A callback that logs again from inside itself.
void OnLogAndLogAgain(const DebugStringToFileData& data, LogType type, bool mainThread)
{
    OnLog(data, type, mainThread);
    LogString("logged from the callback");
}

bool RecordCleanHandlerCall(LogType, const char* format, va_list args)
{
    s_Order.push_back("clean " + FormatArgs(format, args));
    return false;
}

class LogCallbackTest : public LogPathTest
{
protected:
    void SetUp() override
    {
        LogPathTest::SetUp();
        s_Notifications.clear();
        s_Order.clear();
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logCallback.Unregister(OnLog);
        GlobalCallbacks::Get().logCallback.Unregister(OnLogAndLogAgain);
        GlobalCallbacks::Get().logCallback.Unregister(OnLogWithUserData, &s_Order);
        EXPECT_EQ(GlobalCallbacks::Get().logCallback.GetNumRegistered(), 0u);
        LogPathTest::TearDown();
    }

    static void Subscribe(void (*callback)(const DebugStringToFileData&, LogType, bool))
    {
        GlobalCallbacks::Get().logCallback.Register(callback);
    }
};

TEST_F(LogCallbackTest, SubscribersReceiveTheRecordItsTypeAndTheMainThreadFlag)
{
    Subscribe(OnLog);
    GlobalCallbacks::Get().logCallback.Register(nullptr, OnLogWithUserData, &s_Order);

    const struct
    {
        int32_t mode;
        LogType type;
        LogType printerType;
    } cases[] = {
        {kLogModeError, LogType_Error, LogType_Error},
        {kLogModeWarning, LogType_Warning, LogType_Warning},
        {kLogModeLog, LogType_Log, LogType_Log},
        {kLogModeAssert, LogType_Assert, LogType_Assert},
        {kLogModeScriptingException, LogType_Exception, LogType_Error},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(LogTypeToString(c.type));
        s_Notifications.clear();
        LogCapture log;
        log.Expect(c.printerType, "message");
        DebugStringToFile("message", "./Runtime/Foo.cpp", 12, -1, c.mode);
        EXPECT_EQ(log.Texts(c.printerType), std::vector<std::string>{"message\n"});

        ASSERT_EQ(s_Notifications.size(), 2u);
        for (const Notification& n : s_Notifications)
        {
            EXPECT_EQ(n.message, "message");
            EXPECT_EQ(n.file, "./Runtime/Foo.cpp");
            EXPECT_EQ(n.line, 12);
            EXPECT_EQ(n.mode, c.mode);
            EXPECT_EQ(n.type, c.type);
            EXPECT_TRUE(n.mainThread);
        }
        EXPECT_EQ(s_Notifications[0].userData, nullptr);
        EXPECT_EQ(s_Notifications[1].userData, &s_Order);
    }
}

TEST_F(LogCallbackTest, CallbacksRunBeforeCleanHandlersAndConsole)
{
    Subscribe(OnLog);
    AddCleanLogEntryHandler(RecordCleanHandlerCall);
    LogCapture log;
    LogString("hello");
    RemoveCleanLogEntryHandler(RecordCleanHandlerCall);

    EXPECT_EQ(s_Order, (std::vector<std::string>{"callback hello", "clean hello\n\n"}));
    EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{"hello\n"});
}

TEST_F(LogCallbackTest, RecordWithoutNotifyCallbacksReachesOnlyTheConsole)
{
    Subscribe(OnLog);
    LogCapture log;
    DebugStringToFileData data;
    data.message = "quiet";
    data.mode = kLogModeLog;
    data.notifyCallbacks = false;
    DebugStringToFile(data);

    EXPECT_TRUE(s_Notifications.empty());
    EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{"quiet\n"});
}

TEST_F(LogCallbackTest, MessageFromAnotherThreadIsNotFlaggedMainThread)
{
    Subscribe(OnLog);
    LogCapture log;
    std::thread worker([] { LogString("from a worker"); });
    worker.join();

    ASSERT_EQ(s_Notifications.size(), 1u);
    EXPECT_EQ(s_Notifications[0].message, "from a worker");
    EXPECT_FALSE(s_Notifications[0].mainThread);
    EXPECT_EQ(log.Texts(LogType_Log), std::vector<std::string>{"from a worker\n"});
}

TEST_F(LogCallbackTest, CallbackThatLogsIsCalledOnceForTheOuterMessage)
{
    Subscribe(OnLogAndLogAgain);
    LogCapture log;
    LogString("outer");

    ASSERT_EQ(s_Notifications.size(), 1u);
    EXPECT_EQ(s_Notifications[0].message, "outer");
    // The inner message is delivered at depth 2: printed, before the outer one.
    EXPECT_EQ(log.Texts(LogType_Log), (std::vector<std::string>{"logged from the callback\n", "outer\n"}));

    // Depth is back to 1 for the next message.
    LogString("again");
    EXPECT_EQ(s_Notifications.size(), 2u);
}

bool LogFromTheConsoleHandler(LogType type, const char* format, va_list args)
{
    const std::string text = FormatArgs(format, args);
    s_Order.push_back("console " + text);
    if (text == "outer\n")
        LogString("nested");
    return false;
}

TEST_F(LogCallbackTest, MessagesLoggedWhileLoggingAreNotNotified)
{
    Subscribe(OnLog);
    const LogEntryHandler previous = GetLogEntryHandler();
    SetLogEntryHandler(LogFromTheConsoleHandler);
    LogString("outer");
    SetLogEntryHandler(previous);

    ASSERT_EQ(s_Notifications.size(), 1u);
    EXPECT_EQ(s_Notifications[0].message, "outer");
    EXPECT_EQ(s_Order, (std::vector<std::string>{"callback outer", "console outer\n", "console nested\n"}));
}
} // namespace
