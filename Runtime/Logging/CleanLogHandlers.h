#pragma once
// Clean log handlers: receive every logged message, without stack trace or filename line, in the
// order they were added. Handlers run under a recursive lock, so a handler may log again.
#include "Runtime/Logging/LogTypes.h"

void AddCleanLogEntryHandler(LogEntryHandler handler);
// Removes every occurrence of the handler.
void RemoveCleanLogEntryHandler(LogEntryHandler handler);
// Calls every clean handler with the type, the format and a fresh copy of the arguments.
void CleanLogHandler(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Empties the list and frees it (runtime clean-up).
void ReleaseLogHandlers();
