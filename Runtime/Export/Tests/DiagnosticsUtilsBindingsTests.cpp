#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

#include "Runtime/Export/Diagnostics/DiagnosticsUtils.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Logging/ConsoleOutput.h"

namespace
{
using ForceCrashCall = void(int);
using NativeMessageCall = void(ScriptingBackendNativeStringPtrOpaque*);

using DiagnosticsUtilsBindingsTest = ExportBindingsTest;

// Console output goes to standard output; the death tests read standard error.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

void ForceCrashFromScript(int category)
{
    SetLogEntryHandler(&ConsoleToStandardError);
    ScriptCaller::Run([&] { InternalCall<ForceCrashCall>("OxlenEngine.Diagnostics.Utils::ForceCrash")(category); });
}

TEST_F(DiagnosticsUtilsBindingsTest, AnUnknownCrashTypeIsAnArgumentErrorAndTheProcessGoesOn)
{
    for (int category : {4, -1})
        EXPECT_EQ(
            RunScript([&] { InternalCall<ForceCrashCall>("OxlenEngine.Diagnostics.Utils::ForceCrash")(category); }),
            "System.ArgumentException: Invalid crash type: " + std::to_string(category));
}

TEST_F(DiagnosticsUtilsBindingsTest, ADereferencedNullPointerCrashes)
{
    EXPECT_DEATH(ForceCrashFromScript(0), "Forcing a crash -- Intentionally Dereferencing NULL pointer");
}

TEST_F(DiagnosticsUtilsBindingsTest, AFatalErrorStopsTheProcessAfterItIsPrinted)
{
    EXPECT_DEATH(ForceCrashFromScript(1), "Intentionally caused fatal error");
}

TEST_F(DiagnosticsUtilsBindingsTest, AnAbortEndsTheProcess)
{
    EXPECT_DEATH(ForceCrashFromScript(2), "");
}

TEST_F(DiagnosticsUtilsBindingsTest, APureVirtualCallEndsTheProcess)
{
    EXPECT_DEATH(ForceCrashFromScript(3), "");
}

TEST_F(DiagnosticsUtilsBindingsTest, ScriptMessagesReachTheLogAsTheirOwnText)
{
    LogCapture log;
    log.Expect(LogType_Error, "100% broken %s");
    log.Expect(LogType_Warning, "careful %d");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<NativeMessageCall>("OxlenEngine.Diagnostics.Utils::NativeError")(
                          ManagedString("100% broken %s"));
                      InternalCall<NativeMessageCall>("OxlenEngine.Diagnostics.Utils::NativeWarning")(
                          ManagedString("careful %d"));
                      InternalCall<NativeMessageCall>("OxlenEngine.Diagnostics.Utils::NativeAssert")(
                          ManagedString("never shown"));
                  }),
              "");
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
    EXPECT_FALSE(log.Contains(LogType_Assert, "never shown"));
    EXPECT_NE(log.Texts(LogType_Error)[0].find("Runtime/Export/Diagnostics/DiagnosticsUtils.bindings.cpp"),
              std::string::npos);
}
} // namespace
