#include "Runtime/Logging/LogAssert.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/CleanLogHandlers.h"
#include "Runtime/Logging/LogPreprocessor.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
constexpr int32_t kErrorModeMask =
    kLogModeError | kLogModeFatal | kLogModeAssetImportError | kLogModeScriptingError | kLogModeScriptCompileError;
constexpr int32_t kAssertModeMask = kLogModeAssert | kLogModeScriptingAssertion;
constexpr int32_t kWarningModeMask = kLogModeAssetImportWarning | kLogModeWarning | kLogModeScriptCompileWarning;
constexpr int32_t kLogPrinterModeMask = kLogModeLog | kLogModeScriptingLog;
constexpr int32_t kWarningPrinterModeMask = kLogModeAssetImportWarning | kLogModeWarning;
// Script errors and warnings print their console trace whatever the setting.
constexpr int32_t kAlwaysPrintTraceModeMask = kLogModeScriptingError | kLogModeWarning;

static_assert(kErrorModeMask == 0x951 && kAssertModeMask == 0x200002 && kWarningModeMask == 0x1280);
static_assert(kLogPrinterModeMask == 0x404 && kWarningPrinterModeMask == 0x280 && kAlwaysPrintTraceModeMask == 0x300);

// Beyond this depth a message logged while logging is dropped.
constexpr int32_t kMaxLogNestingDepth = 2;

profiling::Marker s_LogStringToConsoleMarker(profiling::kProfilerCategoryOther, "LogStringToConsole",
                                             profiling::Marker::kFlagNone);

LogPreprocessor s_Preprocessor = nullptr;

thread_local int32_t s_LogNestingDepth = 0;

LogType LogTypeFromMode(int32_t mode)
{
    if (mode & kLogModeScriptingException)
        return LogType_Exception;
    if (mode & kErrorModeMask)
        return LogType_Error;
    if (mode & kAssertModeMask)
        return LogType_Assert;
    if (mode & kWarningModeMask)
        return LogType_Warning;
    return LogType_Log;
}

typedef void (*ConsolePrinter)(const char* format, ...);

// The console printer is chosen apart from the log type: a mode word without printer bits prints as
// an error.
ConsolePrinter ConsolePrinterFromMode(int32_t mode)
{
    if (mode & kLogPrinterModeMask)
        return InternalLogConsole;
    if (mode & kWarningPrinterModeMask)
        return InternalWarningConsole;
    if (mode & kAssertModeMask)
        return InternalAssertConsole;
    return InternalErrorConsole;
}

bool EndsWithNewline(const char* text)
{
    const size_t length = strlen(text);
    return length != 0 && text[length - 1] == '\n';
}

class LogNestingScope
{
public:
    LogNestingScope() : m_Depth(++s_LogNestingDepth) {}
    ~LogNestingScope() { --s_LogNestingDepth; }
    LogNestingScope(const LogNestingScope&) = delete;
    LogNestingScope& operator=(const LogNestingScope&) = delete;

    bool ShouldDeliver() const { return m_Depth <= kMaxLogNestingDepth; }
    bool IsOutermost() const { return m_Depth == 1; }

private:
    int32_t m_Depth;
};

// The engine-wide log callbacks. The flag tells them whether they may call script code; until the
// scripting bridge keeps a per-thread safety state, that is the main thread only.
void NotifyLogCallbacks(const DebugStringToFileData& data, LogType type)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::logCallback> sample("logCallback.Invoke");
    GlobalCallbacks::Get().logCallback.Invoke(data, type, CurrentThread::IsMainThread());
}

void NotifyCleanHandlers(const DebugStringToFileData& data, LogType type)
{
    if (type != LogType_Assert)
    {
        CleanLogHandler(type, "%s\n\n", data.message);
        return;
    }
    if (data.callbackStackTrace[0] == '\0')
    {
        CleanLogHandler(type, "Assertion failed: %s\n\n", data.message);
        return;
    }
    core::string text(kMemTempAlloc);
    text.append(data.message);
    text.append("\n", 1);
    text.append(data.callbackStackTrace);
    CleanLogHandler(type, "Assertion failed: %s\n\n", text.c_str());
}

void PrintConsoleLine(const DebugStringToFileData& data, LogType type)
{
    const ConsolePrinter printer = ConsolePrinterFromMode(data.mode);

    // The message is printed in place unless a newline has to be added.
    core::string messageCopy(kMemTempAlloc);
    const char* lineText = data.message;
    if (!EndsWithNewline(data.message))
    {
        messageCopy.append(data.message);
        messageCopy.append("\n", 1);
        lineText = messageCopy.c_str();
    }

    const bool traceWanted =
        ((data.mode & kLogModeDontExtractStacktrace) == 0 && GetStackTraceLogType(type) != kStackTraceLogNone) ||
        (data.mode & kAlwaysPrintTraceModeMask) != 0;
    if (data.consoleStackTrace[0] == '\0' || !traceWanted)
    {
        printer("%s", lineText);
        return;
    }

    core::string trace(kMemTempAlloc);
    trace.append(data.consoleStackTrace[0] == '\n' ? data.consoleStackTrace + 1 : data.consoleStackTrace);
    if (!EndsWithNewline(trace.c_str()))
        trace.append("\n", 1);

    const bool withFilename = data.line != 0 && data.file[0] != '\0' && (data.mode & kLogModeIsCalledFromManaged) &&
                              strstr(data.file, "Debug.bindings") == nullptr;
    if (withFilename)
        printer("%s%s\n(Filename: %s Line: %i)\n\n", lineText, trace.c_str(), data.file, data.line);
    else
        printer("%s%s\n", lineText, trace.c_str());
}
} // namespace

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    s_Preprocessor = preprocessor;
}

void DebugStringToFile(const DebugStringToFileData& data)
{
    ProfilerMarkerScope sample(s_LogStringToConsoleMarker);
    // Allocations made while logging belong to no allocation root.
    AllocationRootScope noRoot(kMemLog);

    const LogType type = LogTypeFromMode(data.mode);
    const StackTraceLogType setting =
        (data.mode & kLogModeDontExtractStacktrace) ? kStackTraceLogNone : GetStackTraceLogType(type);

    if ((data.mode & kLogModeStacktraceIsPostprocessed) && setting != kStackTraceLogNone)
    {
        DebugStringToFilePostprocessedStacktrace(data);
        return;
    }

    DebugStringToFileData copy = data;
    core::string callbackTrace(kMemTempAlloc);
    core::string consoleTrace(kMemTempAlloc);
    core::string path(kMemTempAlloc);

    if (setting == kStackTraceLogScriptOnly && s_Preprocessor != nullptr)
    {
        path.assign(data.file);
        copy.file = path.c_str();
        LinePathResult result =
            s_Preprocessor(data.message, callbackTrace, consoleTrace, path.c_str(), &copy.line, &copy.column, data.mode,
                           data.instanceID, (data.mode & kLogModeIsCalledFromManaged) != 0);
        if (result.set)
        {
            path = std::move(result.path);
            copy.file = path.c_str();
            copy.line = result.line;
        }
    }
    else if (setting == kStackTraceLogFull)
    {
        if (data.mode & kLogModeIsCalledFromManaged)
        {
            copy.file = "";
            copy.line = 0;
        }
        consoleTrace = GetStacktrace(0);
        callbackTrace.append(consoleTrace.c_str(), consoleTrace.size());
    }

    copy.callbackStackTrace = callbackTrace.c_str();
    copy.consoleStackTrace = consoleTrace.c_str();
    DebugStringToFilePostprocessedStacktrace(copy);
}

void DebugStringToFile(const char* message, const char* file, int line, int column, int mode, int instanceID,
                       int identifier, void (*entryCallback)(const CppLogEntry&))
{
    DebugStringToFileData data;
    data.message = message;
    data.file = file;
    data.line = line;
    data.column = column;
    data.mode = mode;
    data.instanceID = instanceID;
    data.identifier = identifier;
    data.entryCallback = entryCallback;
    DebugStringToFile(data);
}

void DebugStringToFilePostprocessedStacktrace(const DebugStringToFileData& data)
{
    const LogType type = LogTypeFromMode(data.mode);
    LogNestingScope nesting;
    if (nesting.ShouldDeliver())
    {
        // A callback that logs reaches the console and the handlers, but not the callbacks again.
        if (nesting.IsOutermost() && data.notifyCallbacks)
            NotifyLogCallbacks(data, type);
        NotifyCleanHandlers(data, type);
        PrintConsoleLine(data, type);
    }
    // A fatal message stops the process even when it was dropped for its depth: its caller cannot go on.
    if (data.mode & kLogModeFatal)
        raise(SIGTRAP);
}

void DebugStringToFileFormatted(int mode, const char* file, int line, const char* format, ...)
{
    char local[1024];
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int length = vsnprintf(local, sizeof(local), format, sizing);
    va_end(sizing);

    if (length < 0 || static_cast<size_t>(length) < sizeof(local))
    {
        va_end(args);
        DebugStringToFile(length < 0 ? "" : local, file, line, -1, mode);
        return;
    }

    const size_t size = static_cast<size_t>(length) + 1;
    char* text = static_cast<char*>(OXLEN_MALLOC(kMemTempAlloc, size));
    vsnprintf(text, size, format, args);
    va_end(args);
    DebugStringToFile(text, file, line, -1, mode);
    OXLEN_FREE(kMemTempAlloc, text);
}

int32_t LogTypeOptionsToLogMessageFlags(LogType type, LogOption options)
{
    int32_t mode;
    switch (type)
    {
        case LogType_Error:
            mode = kLogModeScriptingError;
            break;
        case LogType_Warning:
            mode = kLogModeWarning;
            break;
        case LogType_Log:
            mode = kLogModeScriptingLog;
            break;
        case LogType_Exception:
            mode = kLogModeScriptingException;
            break;
        default:
            mode = kLogModeScriptingAssertion;
            break;
    }
    if (options & kLogOptionNoStacktrace)
        mode |= kLogModeDontExtractStacktrace;
    return mode;
}

const char* LogTypeToString(LogType type)
{
    static const char* const kNames[LogType_NumLevels] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};
    return type >= 0 && type < LogType_NumLevels ? kNames[type] : "";
}
