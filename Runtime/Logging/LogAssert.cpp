// Placeholder log path over standard output; replaced by the log entry implementation.
#include "Runtime/Logging/LogAssert.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>

void DebugStringToFile(const DebugStringToFileData& data)
{
    printf("%s\n", data.message);
    fflush(stdout);
    if (data.mode & kLogModeFatal)
        raise(SIGTRAP);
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

void DebugStringToFileFormatted(int mode, const char* file, int line, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    DebugStringToFile(buffer, file, line, -1, mode);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}
