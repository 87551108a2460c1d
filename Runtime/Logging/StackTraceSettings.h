#pragma once
// The stack traces attached per log type. An override (set from the command line) wins over later
// settings until it is cleared with kStackTraceLogNoOverride.
#include "Runtime/Logging/LogTypes.h"

// Sets the entry of every log type (or of one), each to its override when one is set.
void SetStackTraceLogType(StackTraceLogType value);
void SetStackTraceLogType(LogType type, StackTraceLogType value);
// Sets the override of every log type (or of one) and, unless the value is kStackTraceLogNoOverride,
// the entry too.
void SetStackTraceLogTypeOverride(StackTraceLogType value);
void SetStackTraceLogTypeOverride(LogType type, StackTraceLogType value);
// The current entry; kStackTraceLogNone for a value outside the log types.
StackTraceLogType GetStackTraceLogType(LogType type);

// Applies the command-line options "-stackTraceLogType <None|ScriptOnly|Full>" (every log type) and
// "-forceFullStacktrace <log type names...>" as overrides. Runs first among the start-up records.
void SetupStacktraceTypes();
