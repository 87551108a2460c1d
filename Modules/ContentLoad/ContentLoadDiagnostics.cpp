#include "Modules/ContentLoad/ContentLoadDiagnostics.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

bool ContentFileDebugEnabled()
{
    return gDiagContentFileDebug.GetValue();
}

void ContentFileDebugPrint(uint64_t fileId, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    printf_console("CF %" PRIu64 ": %s\n", fileId, message);
}
