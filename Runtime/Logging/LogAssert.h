#pragma once
// The engine's one log path: every message, warning, error, assertion and exception enters
// through DebugStringToFile as one DebugStringToFileData record.
#include <cstdint>

struct CppLogEntry;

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

// Mode word bits (LogMessageFlags).
enum LogMessageFlags : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeScriptingError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeStacktraceIsPostprocessed = 0x400000,
    kLogModeIsCalledFromManaged = 0x800000,

    kLogModeFatalError = kLogModeError | kLogModeFatal,
};

struct DebugStringToFileData
{
    const char* message = "";
    const char* exceptionClassName = "";
    const char* callbackStackTrace = "";
    const char* consoleStackTrace = "";
    const char* file = "";
    int32_t line = 0;
    int32_t column = -1;
    int32_t mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
    void (*entryCallback)(const CppLogEntry&) = nullptr;
    bool notifyCallbacks = true;
    void* nativeFrames = nullptr;
    int32_t nativeFrameCount = 0;
    const char* extraText0 = "";
    const char* extraText1 = "";
};

void DebugStringToFile(const DebugStringToFileData& data);
void DebugStringToFile(const char* message, const char* file, int line, int column, int mode, int instanceID = 0,
                       int identifier = 0, void (*entryCallback)(const CppLogEntry&) = nullptr);

// printf-style message through the log path; the text is formatted first.
void DebugStringToFileFormatted(int mode, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Plain console output: no record, no stack trace.
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define ErrorString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeError)
#define WarningString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeWarning)
#define LogString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeLog)
#define FatalErrorString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeFatalError)

#define ErrorStringMsg(...) DebugStringToFileFormatted(kLogModeError, __FILE__, __LINE__, __VA_ARGS__)
#define WarningStringMsg(...) DebugStringToFileFormatted(kLogModeWarning, __FILE__, __LINE__, __VA_ARGS__)
#define LogStringMsg(...) DebugStringToFileFormatted(kLogModeLog, __FILE__, __LINE__, __VA_ARGS__)
#define FatalErrorMsg(...) DebugStringToFileFormatted(kLogModeFatalError, __FILE__, __LINE__, __VA_ARGS__)
