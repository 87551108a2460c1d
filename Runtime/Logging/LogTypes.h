#pragma once
// The vocabulary of the log path: log types, mode-word bits, stack-trace settings and the console
// handler signature.
#include <cstdarg>
#include <cstdint>

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5, // printf_console output only
    LogType_NumLevels
};

// "Error", "Assert", "Warning", "Log", "Exception", "Debug"; "" for any other value.
const char* LogTypeToString(LogType type);

// Mode word bits (LogMessageFlags).
enum LogMessageFlags : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    // Set by script log calls; only the log preprocessor interprets it.
    kLogModeMayIgnoreLineNumber = 0x4000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeStacktraceIsPostprocessed = 0x400000,
    kLogModeIsCalledFromManaged = 0x800000,

    kLogModeFatalError = kLogModeError | kLogModeFatal,
};

// Stack traces attached to the messages of one log type.
enum StackTraceLogType : int32_t
{
    kStackTraceLogNoOverride = -1, // only meaningful as an override: none set
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Options of a script log call.
enum LogOption : int32_t
{
    kLogOptionNone = 0,
    kLogOptionNoStacktrace = 1,
};

// Receives console output: the handler type (a LogType), the printf format and its arguments.
// Returning true lets the text also reach standard output.
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);
