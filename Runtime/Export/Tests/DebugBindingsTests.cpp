#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Debug/Debug.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/DiagnosticSwitch.h"

namespace
{
using DebugLogCall = void(int, int, ScriptingBackendNativeStringPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*);
using DebugLogExceptionCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*);
using DebugVoidCall = void();
using DebugBoolGetCall = unsigned char();
using DebugBoolSetCall = void(unsigned char);
using DebugArrayGetCall = ScriptingBackendNativeArrayPtrOpaque*();
using DebugExtractCall = int(void*, int, ScriptingBackendNativeStringPtrOpaque*);
using DebugWriteCall = void(ScriptingBackendNativeStringPtrOpaque*);

// The records of script log calls, as the log callbacks receive them.
struct ScriptLogRecord
{
    std::string message;
    std::string file;
    int32_t mode;
    int32_t instanceID;
};
std::vector<ScriptLogRecord> s_DebugLogRecords;

void RecordDebugLog(const DebugStringToFileData& data, LogType, bool)
{
    s_DebugLogRecords.push_back({data.message, data.file, data.mode, data.instanceID});
}

class FakeDeveloperConsole : public IIMGUI
{
public:
    void ClearDeveloperConsole() override { ++clears; }
    bool IsDeveloperConsoleVisible() const override { return visible; }
    void SetDeveloperConsoleVisible(bool value) override { visible = value; }

    int clears = 0;
    bool visible = false;
};

class DebugBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        s_DebugLogRecords.clear();
        GlobalCallbacks::Get().logCallback.Register(RecordDebugLog);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logCallback.Unregister(RecordDebugLog);
        SetIIMGUI(nullptr);
        ExportBindingsTest::TearDown();
    }
    static void LogFromScript(int type, int options, const char* text, NatrunObject* context)
    {
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          InternalCall<DebugLogCall>("OxlenEngine.DebugLogHandler::Internal_Log")(
                              type, options, ManagedString(text), context);
                      }),
                  "");
    }
};

TEST_F(DebugBindingsTest, ScriptLogsAreScriptCallsAtTheBindingsPosition)
{
    GameObject* holder = MakeGameObject("Context", true);
    NatrunObject* context = WrapperOf(holder);
    LogCapture log;
    LogFromScript(LogType_Log, 0, "hello", context);
    LogFromScript(LogType_Warning, 1, "no trace", nullptr);
    ASSERT_EQ(s_DebugLogRecords.size(), 2u);
    EXPECT_EQ(s_DebugLogRecords[0].message, "hello");
    EXPECT_EQ(s_DebugLogRecords[0].file, "./Runtime/Export/Debug/Debug.bindings");
    EXPECT_EQ(s_DebugLogRecords[0].instanceID, holder->GetInstanceID());
    EXPECT_EQ(s_DebugLogRecords[0].mode & 0x804000, 0x804000);
    EXPECT_EQ(s_DebugLogRecords[1].mode & kLogModeDontExtractStacktrace, kLogModeDontExtractStacktrace)
        << "the no-stack-trace option";
    EXPECT_TRUE(log.Contains(LogType_Log, "hello"));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.text.find("(Filename:"), std::string::npos) << entry.text;
}

TEST_F(DebugBindingsTest, AWorkerThreadsLogKeepsNoContext)
{
    NatrunObject* context = WrapperOf(MakeGameObject("Context", true));
    LogCapture log;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            LogFromScript(LogType_Log, 0, "from a worker", context);
            scripting_thread_detach(thread);
        })
        .join();
    ASSERT_EQ(s_DebugLogRecords.size(), 1u);
    EXPECT_EQ(s_DebugLogRecords[0].instanceID, 0);
}

TEST_F(DebugBindingsTest, ExceptionsFromTheScriptsLogHandlerAreLogged)
{
    ScriptingExceptionPtr exception = Scripting::CreateInvalidOperationException("gone wrong");
    LogCapture log;
    log.Expect(LogType_Error, "InvalidOperationException: gone wrong");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const auto logException =
                          InternalCall<DebugLogExceptionCall>("OxlenEngine.DebugLogHandler::Internal_LogException");
                      logException(exception.GetBackendPtr().GetBackendPointer(), nullptr);
                      logException(nullptr, nullptr);
                  }),
              "");
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(DebugBindingsTest, TheDeveloperConsoleIsTheImmediateModeGuisWhenItIsPresent)
{
    // Shows the console, clears it and reads back whether it is visible.
    const auto showAndClear = []
    {
        unsigned char visible = 2;
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          InternalCall<DebugBoolSetCall>("OxlenEngine.Debug::set_developerConsoleVisible")(1);
                          InternalCall<DebugVoidCall>("OxlenEngine.Debug::ClearDeveloperConsole")();
                          visible = InternalCall<DebugBoolGetCall>("OxlenEngine.Debug::get_developerConsoleVisible")();
                      }),
                  "");
        return visible;
    };
    EXPECT_EQ(showAndClear(), 0) << "no immediate-mode GUI";

    FakeDeveloperConsole console;
    SetIIMGUI(&console);
    EXPECT_EQ(showAndClear(), 1);
    EXPECT_EQ(console.clears, 1);
}

TEST_F(DebugBindingsTest, PlayerAnswersOfTheDebuggingHelpers)
{
    unsigned char debugBuild = 0;
    int extracted = -1;
    ScriptingArrayPtr switches;
    LogCapture log;
    log.Expect(LogType_Error, "Opening Console File is not supported on this platform.");
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      debugBuild = InternalCall<DebugBoolGetCall>("OxlenEngine.Debug::get_isDebugBuild")();
                      extracted = InternalCall<DebugExtractCall>("OxlenEngine.Debug::ExtractStackTraceNoAlloc")(
                          nullptr, 0, ManagedString("project"));
                      InternalCall<DebugVoidCall>("OxlenEngine.Debug::Break")();
                      InternalCall<DebugVoidCall>("OxlenEngine.Debug::DebugBreak")();
                      InternalCall<DebugVoidCall>("OxlenEngine.Debug::OpenConsoleFile")();
                      switches = ScriptingArrayPtr(
                          InternalCall<DebugArrayGetCall>("OxlenEngine.Debug::get_diagnosticSwitches")());
                      InternalCall<DebugWriteCall>("OxlenEngine.OxlenLogWriter::WriteStringToOxlenLogImpl")(
                          ManagedString("100% written"));
                  }),
              "");
    EXPECT_EQ(debugBuild, 1);
    EXPECT_EQ(extracted, 0);
    EXPECT_TRUE(log.Contains(LogType_Debug, "100% written"));
    std::vector<DiagnosticSwitch*> expected;
    for (DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
        expected.push_back(s);
    ASSERT_EQ(scripting_array_length_safe(switches), expected.size());
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*static_cast<DiagnosticSwitch**>(scripting_array_element_ptr(switches, static_cast<int>(i), 8)),
                  expected[i]);
}

TEST_F(DebugBindingsTest, MainThreadMembersAreRefusedElsewhere)
{
    const CallFamily calls = {
        {"Break", [](NatrunObject*) { InternalCall<DebugVoidCall>("OxlenEngine.Debug::Break")(); }},
        {"DebugBreak", [](NatrunObject*) { InternalCall<DebugVoidCall>("OxlenEngine.Debug::DebugBreak")(); }},
        {"ClearDeveloperConsole",
         [](NatrunObject*) { InternalCall<DebugVoidCall>("OxlenEngine.Debug::ClearDeveloperConsole")(); }},
        {"get_developerConsoleVisible",
         [](NatrunObject*) { InternalCall<DebugBoolGetCall>("OxlenEngine.Debug::get_developerConsoleVisible")(); }},
        {"set_developerConsoleVisible",
         [](NatrunObject*) { InternalCall<DebugBoolSetCall>("OxlenEngine.Debug::set_developerConsoleVisible")(1); }},
        {"get_isDebugBuild",
         [](NatrunObject*) { InternalCall<DebugBoolGetCall>("OxlenEngine.Debug::get_isDebugBuild")(); }},
        {"OpenConsoleFile", [](NatrunObject*) { InternalCall<DebugVoidCall>("OxlenEngine.Debug::OpenConsoleFile")(); }},
        {"get_diagnosticSwitches",
         [](NatrunObject*) { InternalCall<DebugArrayGetCall>("OxlenEngine.Debug::get_diagnosticSwitches")(); }},
        {"ValidateHeap",
         [](NatrunObject*) { InternalCall<DebugVoidCall>("OxlenEngine.Diagnostics.Utils::ValidateHeap")(); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_EQ(RunScript([] { InternalCall<DebugVoidCall>("OxlenEngine.Diagnostics.Utils::ValidateHeap")(); })
                  .rfind("System.InvalidOperationException: ValidateHeap is not available", 0),
              0u);
}
} // namespace
