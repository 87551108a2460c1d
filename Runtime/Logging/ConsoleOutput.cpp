#include "Runtime/Logging/ConsoleOutput.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int kDefaultMaxLineLength = 1023;

LogEntryHandler s_LogEntryHandler = nullptr;

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
} // namespace

void SetLogEntryHandler(LogEntryHandler handler)
{
    s_LogEntryHandler = handler;
}

LogEntryHandler GetLogEntryHandler()
{
    return s_LogEntryHandler;
}

void printf_consolev(LogType type, const char* format, va_list args, bool)
{
    if (LogEntryHandler handler = s_LogEntryHandler)
    {
        va_list handlerArgs;
        va_copy(handlerArgs, args);
        const bool alsoPrint = handler(type, format, handlerArgs);
        va_end(handlerArgs);
        if (!alsoPrint)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Debug, format, args, false);
    va_end(args);
}

void print_realstdout(const char* text, size_t length, bool)
{
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void InternalLogConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Log, format, args, false);
    va_end(args);
}

void InternalWarningConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Warning, format, args, false);
    va_end(args);
}

void InternalAssertConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Assert, format, args, false);
    va_end(args);
}

void InternalErrorConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Error, format, args, false);
    va_end(args);
}

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    const size_t maxLength = static_cast<size_t>(maxLineLength > 0 ? maxLineLength : kDefaultMaxLineLength);
    char local[kDefaultMaxLineLength + 1];
    char* piece =
        maxLength <= kDefaultMaxLineLength ? local : static_cast<char*>(OXLEN_MALLOC(kMemTempAlloc, maxLength + 1));

    const char* cursor = text;
    while (IsLineBreak(*cursor))
        ++cursor;
    while (*cursor != '\0')
    {
        size_t length = 0;
        while (length < maxLength && cursor[length] != '\0' && !IsLineBreak(cursor[length]))
            ++length;
        memcpy(piece, cursor, length);
        piece[length] = '\0';
        printf_console("%s\n", piece);

        // A piece that was cut short continues on the same line; line breaks after a piece vanish.
        cursor += length;
        while (IsLineBreak(*cursor))
            ++cursor;
    }

    if (piece != local)
        OXLEN_FREE(kMemTempAlloc, piece);
}

const char* GetConsoleLogPath()
{
    return "";
}

void DeveloperConsole_OpenConsoleFile()
{
    DebugStringToFile("Opening Console File is not supported on this platform.", "Runtime/Logging/LogAssert", __LINE__,
                      -1, kLogModeError);
}
