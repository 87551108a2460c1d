#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
using ScriptingExceptionLogTest = ScriptTestsTest;

// Points a row of the core class table at a probe method for the scope.
class CoreRowSwap
{
public:
    CoreRowSwap(ScriptingMethodPtr CoreScriptingClasses::*row, ScriptingMethodPtr method)
        : m_Row(GetCoreScriptingClasses().*row), m_Saved(m_Row)
    {
        m_Row = method;
    }
    ~CoreRowSwap() { m_Row = m_Saved; }
    CoreRowSwap(const CoreRowSwap&) = delete;
    CoreRowSwap& operator=(const CoreRowSwap&) = delete;

private:
    ScriptingMethodPtr& m_Row;
    ScriptingMethodPtr m_Saved;
};

TEST_F(ScriptingExceptionLogTest, TheScriptsHandlerOrTheirLoggingSwitchKeepsAnExceptionFromTheLog)
{
    ScriptingExceptionPtr exception = ProbeException();
    ASSERT_NE(exception.GetException(), nullptr);
    {
        CoreRowSwap handler(&CoreScriptingClasses::debugCallOverridenDebugHandler, ProbeMethod("Handler"));
        LogCapture log;
        Scripting::LogException(exception, 0, nullptr, true);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(TakeRecord(), "handler InvalidOperationException null");
    }
    {
        CoreRowSwap enabled(&CoreScriptingClasses::debugIsLoggingEnabled, ProbeMethod("False"));
        LogCapture log;
        Scripting::LogException(exception, 0, nullptr, true);
        EXPECT_TRUE(log.Entries().empty());
    }
    LogCapture log;
    log.Expect(LogType_Error, "probe failed");
    Scripting::LogException(exception, 0, nullptr, true);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(ScriptingExceptionLogTest, AThrowingHandlerHasItsOwnExceptionLoggedInsteadOfBeingCalledAgain)
{
    ScriptingExceptionPtr exception = ProbeException();
    CoreRowSwap handler(&CoreScriptingClasses::debugCallOverridenDebugHandler, ProbeMethod("ThrowingHandler"));
    LogCapture log;
    log.Expect(LogType_Error, "handler failed");
    log.Expect(LogType_Error, "probe failed");
    Scripting::LogException(exception, 0, nullptr, true);
    // The handler's exception, logged as it is thrown, then the exception the handler did not take.
    const std::vector<std::string> texts = log.Texts(LogType_Error);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("handler failed"), std::string::npos);
    EXPECT_NE(texts[1].find("probe failed"), std::string::npos);
}
} // namespace
