#include "Runtime/Utilities/Argv.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Utilities/DiagnosticSwitch.h"
#include "Runtime/Utilities/StringComparison.h"

namespace
{
int s_Argc = 0;
const char** s_Argv = nullptr;
bool s_IsBatchmode = false;
bool s_IsHeadless = false;
bool s_IsNoGraphics = false;
bool s_IsTestRun = false;
bool s_IsAutomated = false;

// The option named by an argument, or null when the argument is no option.
const char* OptionName(const char* argument)
{
    if (argument == nullptr || argument[0] != '-')
        return nullptr;
    return argument[1] == '-' ? argument + 2 : argument + 1;
}

bool IsOption(const char* argument, const char* name)
{
    const char* optionName = OptionName(argument);
    return optionName != nullptr && StrIEquals(optionName, name);
}

bool IsValue(const char* argument)
{
    if (argument == nullptr || argument[0] == '\0')
        return false;
    if (argument[0] != '-')
        return true;
    return argument[1] == '\0' || (argument[1] >= '0' && argument[1] <= '9');
}

// No option of the player has to survive a relaunch.
const char* const kPersistentOptionNames[] = {nullptr};
} // namespace

void SetupArgv(int argc, const char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    s_IsBatchmode = HasARGV("batchmode");
    s_IsHeadless = HasARGV("headless");
    s_IsNoGraphics = HasARGV("nographics");
    s_IsTestRun = HasARGV("runTests") || HasARGV("runEditorTests") || HasARGV("runNativeTests");
    s_IsAutomated = HasARGV("automated");
    DiagnosticSwitch::ReadSwitchesFromCommandLine(argc, argv);
}

int GetArgc()
{
    return s_Argc;
}

const char** GetArgv()
{
    return s_Argv;
}

bool HasARGV(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

dynamic_array<core::string> GetValuesForARGV(const char* name)
{
    dynamic_array<core::string> values(kMemTempAlloc);
    values.reserve(static_cast<size_t>(s_Argc > 0 ? s_Argc : 0));
    int i = 0;
    while (i < s_Argc && !IsOption(s_Argv[i], name))
        ++i;
    for (++i; i < s_Argc && IsValue(s_Argv[i]); ++i)
        values.emplace_back(s_Argv[i]);
    return values;
}

core::string GetFirstValueForARGV(const char* name)
{
    const dynamic_array<core::string> values = GetValuesForARGV(name);
    return values.empty() ? core::string(kMemTempAlloc) : core::string(values[0], kMemTempAlloc);
}

const char* GetValueFromCommandLine(int index, const char** argv)
{
    return IsValue(argv[index]) ? argv[index] : nullptr;
}

void ReportRefusedCommandLineValue(const char* name, const char* value, const char* expected)
{
    ErrorStringMsg("Command-line option '-%s' refused the value '%s' (expected %s); it is ignored", name, value,
                   expected);
}

bool IsBatchmode()
{
    return s_IsBatchmode;
}

void SetIsBatchmode(bool batchmode)
{
    s_IsBatchmode = batchmode;
}

bool IsNoGraphics()
{
    return s_IsNoGraphics;
}

bool IsTestRun()
{
    return s_IsTestRun;
}

bool IsAutomated()
{
    return s_IsAutomated;
}

bool IsHeadless()
{
    return s_IsHeadless || (s_IsBatchmode && s_IsNoGraphics) || BootConfig::HasKey("headless");
}

bool IsHumanControllingUs()
{
    return !(s_IsAutomated || s_IsBatchmode || s_IsTestRun);
}

bool HumanLaunchedViaCommandLine()
{
    return false;
}

bool IsBuildingBuiltinResources()
{
    return false;
}

bool IsBuildingAnyResources()
{
    return false;
}

void AppendRelaunchArguments(dynamic_array<core::string>& arguments, const char* const* optionNames)
{
    for (; *optionNames != nullptr; ++optionNames)
    {
        const char* name = *optionNames;
        if (!HasARGV(name))
            continue;
        bool present = false;
        for (const core::string& argument : arguments)
            present = present || IsOption(argument.c_str(), name);
        if (present)
            continue;

        arguments.emplace_back("-").append(name);
        const core::string value = GetFirstValueForARGV(name);
        if (!value.empty())
            arguments.emplace_back(value.c_str());
    }
}

void AppendPersistentRelaunchArguments(dynamic_array<core::string>& arguments)
{
    AppendRelaunchArguments(arguments, kPersistentOptionNames);
}
