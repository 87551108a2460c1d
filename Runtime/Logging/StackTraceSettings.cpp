#include "Runtime/Logging/StackTraceSettings.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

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

void SetupStacktraceTypesCallback(void*)
{
    SetupStacktraceTypes();
}

// The smallest order: the start-up code of every other record logs with the command line's settings.
RegisterRuntimeInitializeAndCleanup s_SetupStacktraceTypes(SetupStacktraceTypesCallback, nullptr, INT32_MIN);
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

void SetupStacktraceTypes()
{
    if (HasARGV("stackTraceLogType"))
    {
        static const char* const kSettingNames[] = {"None", "ScriptOnly", "Full"};
        const core::string value = GetFirstValueForARGV("stackTraceLogType");
        bool known = value.empty();
        for (int setting = 0; setting < static_cast<int>(std::size(kSettingNames)); ++setting)
        {
            if (strcmp(value.c_str(), kSettingNames[setting]) == 0)
            {
                SetStackTraceLogTypeOverride(static_cast<StackTraceLogType>(setting));
                known = true;
            }
        }
        if (!known)
            ReportRefusedCommandLineValue("stackTraceLogType", value.c_str(), "None, ScriptOnly or Full");
    }

    if (HasARGV("forceFullStacktrace"))
    {
        const dynamic_array<core::string> values = GetValuesForARGV("forceFullStacktrace");
        for (const core::string& value : values)
        {
            bool known = false;
            for (int type = 0; type < LogType_NumLevels; ++type)
            {
                if (strcmp(value.c_str(), LogTypeToString(static_cast<LogType>(type))) == 0)
                {
                    SetStackTraceLogTypeOverride(static_cast<LogType>(type), kStackTraceLogFull);
                    known = true;
                }
            }
            if (!known)
                ReportRefusedCommandLineValue("forceFullStacktrace", value.c_str(),
                                              "Error, Assert, Warning, Log, Exception or Debug");
        }
    }
}
