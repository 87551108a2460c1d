#pragma once
// Shared by the log path tests: a fixture that restores the global log state, and a recorder of what
// the clean log handlers receive.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogPreprocessor.h"
#include "Runtime/Logging/StackTraceSettings.h"

inline std::string FormatArgs(const char* format, va_list args)
{
    va_list sizing;
    va_copy(sizing, args);
    const int length = vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

inline void RestoreDefaultStackTraceSettings()
{
    SetStackTraceLogTypeOverride(kStackTraceLogNoOverride);
    SetStackTraceLogType(kStackTraceLogScriptOnly);
    SetStackTraceLogType(LogType_Log, kStackTraceLogNone);
}

// Every test starts and ends with the start-up state of the log path.
class LogPathTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

private:
    static void Reset()
    {
        RestoreDefaultStackTraceSettings();
        ReleaseLogHandlers();
        RegisterLogPreprocessor(nullptr);
    }
};

// Records the type, format and formatted text that the clean handlers receive while it lives.
class CleanHandlerRecorder
{
public:
    struct Call
    {
        LogType type;
        std::string format;
        std::string text;
    };

    CleanHandlerRecorder()
    {
        s_Calls.clear();
        AddCleanLogEntryHandler(Record);
    }
    ~CleanHandlerRecorder() { RemoveCleanLogEntryHandler(Record); }
    CleanHandlerRecorder(const CleanHandlerRecorder&) = delete;
    CleanHandlerRecorder& operator=(const CleanHandlerRecorder&) = delete;

    const std::vector<Call>& Calls() const { return s_Calls; }

private:
    static bool Record(LogType type, const char* format, va_list args)
    {
        s_Calls.push_back({type, format, FormatArgs(format, args)});
        return true;
    }

    static inline std::vector<Call> s_Calls;
};
