#pragma once
// The engine's one log path: every message, warning, error, assertion and exception enters
// through DebugStringToFile as one DebugStringToFileData record.
#include <cstdint>

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogTypes.h"

struct CppLogEntry;

// One message record. All texts are borrowed from the caller for the duration of the call.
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

// Logs one record: attaches the stack traces its log type's setting asks for, then delivers it. With
// the fatal bit the process is stopped (SIGTRAP) after the message has been printed.
void DebugStringToFile(const DebugStringToFileData& data);
void DebugStringToFile(const char* message, const char* file, int line, int column, int mode, int instanceID = 0,
                       int identifier = 0, void (*entryCallback)(const CppLogEntry&) = nullptr);

// Delivers a record whose stack traces are final: the log callbacks of GlobalCallbacks (outermost
// message only, and only when the record asks for them), the clean handlers, then one console line.
// Messages nested three or more deep on one thread are dropped.
void DebugStringToFilePostprocessedStacktrace(const DebugStringToFileData& data);

// printf-style message through the log path; the text is formatted first, at any length.
void DebugStringToFileFormatted(int mode, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The mode word of a script log call of the given type and options.
int32_t LogTypeOptionsToLogMessageFlags(LogType type, LogOption options);

#define ErrorString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeError)
#define WarningString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeWarning)
#define LogString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeLog)
#define FatalErrorString(message) DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeFatalError)

#define ErrorStringMsg(...) DebugStringToFileFormatted(kLogModeError, __FILE__, __LINE__, __VA_ARGS__)
#define WarningStringMsg(...) DebugStringToFileFormatted(kLogModeWarning, __FILE__, __LINE__, __VA_ARGS__)
#define LogStringMsg(...) DebugStringToFileFormatted(kLogModeLog, __FILE__, __LINE__, __VA_ARGS__)
#define FatalErrorMsg(...) DebugStringToFileFormatted(kLogModeFatalError, __FILE__, __LINE__, __VA_ARGS__)
