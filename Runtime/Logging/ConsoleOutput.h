#pragma once
// Console output: one installed log-entry handler sees every console text first; standard output
// gets it when no handler is installed or the handler returns true.
#include <cstddef>

#include "Runtime/Logging/LogTypes.h"

void SetLogEntryHandler(LogEntryHandler handler); // null removes it
LogEntryHandler GetLogEntryHandler();

// Plain console output of handler type Debug: no record, no stack trace, no allocation.
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The list form of printf_console for any handler type; the bool has no effect.
void printf_consolev(LogType type, const char* format, va_list args, bool);

// Writes the text to standard output and flushes it, bypassing the log-entry handler.
void print_realstdout(const char* text, size_t length, bool);

// The console printers of the log path, of handler type Log, Warning, Assert and Error.
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalWarningConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalAssertConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a multi-line text line by line through printf_console("%s\n", ...): leading and blank lines
// vanish, longer lines are cut into pieces of maxLineLength characters. A maxLineLength that is not
// positive (-1 by convention) means 1023.
void DebugTextLineByLine(const char* text, int maxLineLength = -1);

// The console log file; this platform keeps none and returns "".
const char* GetConsoleLogPath();
// Logs that the console file cannot be opened here.
void DeveloperConsole_OpenConsoleFile();
