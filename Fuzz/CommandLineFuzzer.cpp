// Splits the input at its NUL bytes into a command line, as a host passes it on, and runs every
// reader of it: the boot configuration's command-line layer and the options declared on it, the
// option queries and diagnostic switches of SetupArgv, and the options that the stack-trace
// settings, the profiler and the player connection take from it. Each run starts from the same
// state: the switches and settings the previous one changed are reset afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fuzz/BootConfigReading.h"
#include "Fuzz/FuzzSupport.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/DiagnosticSwitch.h"

namespace
{
// The program path first, then the pieces of the input.
std::vector<std::string> SplitArguments(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments{"oxlen-player"};
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i == size || text[i] == '\0')
        {
            arguments.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return arguments;
}

void ReadAddress(const char* option)
{
    core::string ip(kMemTempAlloc);
    uint16_t port = 0;
    for (const core::string& value : GetValuesForARGV(option))
        GetIPAndPort(value, ip, port);
}

// Each query walks the whole command line: a bounded number of them keeps a run short.
constexpr size_t kMaxQueriedNames = 64;

// Queries the options the command line names, as engine options of those names would.
void QueryNamedOptions(const std::vector<const char*>& argv)
{
    std::vector<const char*> names;
    for (const char* argument : argv)
    {
        if (argument[0] != '-' || names.size() == kMaxQueriedNames)
            continue;
        const char* name = argument[1] == '-' ? argument + 2 : argument + 1;
        fuzzing::Check(HasARGV(name));
        GetFirstValueForARGV(name);
        names.push_back(name);
    }
    names.push_back(nullptr);
    dynamic_array<core::string> relaunch(kMemTempAlloc);
    AppendRelaunchArguments(relaunch, names.data());
    AppendPersistentRelaunchArguments(relaunch);
}

void ResetCommandLineState()
{
    BootConfig::Init(nullptr, 0);
    SetupArgv(0, nullptr);
    for (DiagnosticSwitch* s = DiagnosticSwitch::GetFirstSwitchRef(); s != nullptr; s = s->GetNext())
        s->Reset();
    SetStackTraceLogTypeOverride(kStackTraceLogNoOverride);
    SetStackTraceLogType(kStackTraceLogNone);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> arguments = SplitArguments(data, size);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const int argc = int(argv.size());

    BootConfig::Init(argv.data() + 1, argc - 1);
    fuzzing::ReadBootConfig(BootConfig::GetGlobalConfig());

    SetupArgv(argc, argv.data());
    fuzzing::Check(GetArgc() == argc && GetArgv() == argv.data());
    for (int i = 0; i < argc; ++i)
        GetValueFromCommandLine(i, argv.data());
    QueryNamedOptions(argv);
    IsHeadless();
    IsHumanControllingUs();
    SetupStacktraceTypes();
    profiling::ReadMaxUsedMemoryOption();
    PlayerConnection::IsRequested();
    ReadAddress("player-connection-listen-address");
    ReadAddress("player-connection-ip");

    ResetCommandLineState();
    return 0;
}
