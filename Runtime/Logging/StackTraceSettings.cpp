#include "Runtime/Logging/StackTraceSettings.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Indexed by log type, Debug included: ScriptOnly everywhere but plain logs.
StackTraceLogType s_StackTraceLogType[LogType_NumLevels] = {kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
                                                            kStackTraceLogScriptOnly, kStackTraceLogNone,
                                                            kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
StackTraceLogType s_StackTraceLogTypeOverride[LogType_NumLevels] = {kStackTraceLogNoOverride, kStackTraceLogNoOverride,
                                                                    kStackTraceLogNoOverride, kStackTraceLogNoOverride,
                                                                    kStackTraceLogNoOverride, kStackTraceLogNoOverride};

bool IsValidLogType(LogType type)
{
    if (type >= 0 && type < LogType_NumLevels)
        return true;
    ErrorStringMsg("Invalid log type %d for the stack trace setting.", static_cast<int>(type));
    return false;
}

void SetEntry(int index, StackTraceLogType value)
{
    const StackTraceLogType forced = s_StackTraceLogTypeOverride[index];
    s_StackTraceLogType[index] = forced != kStackTraceLogNoOverride ? forced : value;
}

void SetOverride(int index, StackTraceLogType value)
{
    s_StackTraceLogTypeOverride[index] = value;
    if (value != kStackTraceLogNoOverride)
        s_StackTraceLogType[index] = value;
}
} // namespace

void SetStackTraceLogType(StackTraceLogType value)
{
    for (int i = 0; i < LogType_NumLevels; ++i)
        SetEntry(i, value);
}

void SetStackTraceLogType(LogType type, StackTraceLogType value)
{
    if (IsValidLogType(type))
        SetEntry(type, value);
}

void SetStackTraceLogTypeOverride(StackTraceLogType value)
{
    for (int i = 0; i < LogType_NumLevels; ++i)
        SetOverride(i, value);
}

void SetStackTraceLogTypeOverride(LogType type, StackTraceLogType value)
{
    if (IsValidLogType(type))
        SetOverride(type, value);
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return IsValidLogType(type) ? s_StackTraceLogType[type] : kStackTraceLogNone;
}
