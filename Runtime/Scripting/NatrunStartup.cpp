#include "Runtime/Scripting/NatrunStartup.h"

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogPreprocessor.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ManagedDebuggerOptions.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunMemoryCallbacks.h"
#include "Runtime/Scripting/RegisterAllInternalCalls.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/WriteBarrierValidation.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Spelled so: the marker's name is what profiler captures have always shown.
profiling::Marker kProfileNatrunInitialize(profiling::kProfilerCategoryScripts, "Initiliaze Natrun",
                                           profiling::Marker::kFlagNone);
} // namespace

bool InitializeNatrunFromMain(const core::string& configFolder, const core::string& dataFolder, int argc,
                              const char** argv, bool)
{
    // A failed bind leaves null variables behind, and every step below calls through them.
    if (!IsNatrunBound())
    {
        ErrorString("The managed runtime is not bound: it cannot be started");
        return false;
    }
    using namespace NatrunBinding;
    ProfilerMarkerScope sample(kProfileNatrunInitialize);
    InstallNatrunMemoryCallbacks();
    natrun_runtime_unhandled_exception_policy_set(0);
    natrun_set_commandline_arguments(argc, argv, nullptr);
    natrun_set_config_dir(configFolder.c_str());
    natrun_set_data_dir(dataFolder.c_str());
    const core::string agentOptions = GetMonoDebuggerAgentOptions(false);
    natrun_debugger_set_agent_options(agentOptions.c_str());
    profiling::ScriptingProfiler::Initialize();
    RegisterAllInternalCalls();
    // Every allocation must be recorded from the first one on, and nothing recorded may be freed.
    const bool strictBarriers = natrun_gc_has_strict_wbarriers();
    if (strictBarriers)
        SetupGCInstrumentation();
    const bool started = natrun_init("NATRUN Root Domain") != 0;
    if (started && strictBarriers)
        natrun_gc_set_mode(0);
    if (started)
    {
        natrun_set_config("unused_application_configuration");
        g_NatrunClassUserDataOffset = natrun_class_get_userdata_offset();
    }
    return started;
}

void CleanupNatrun()
{
    if (!IsNatrunBound())
        return;
    // No log message may call into the runtime any more.
    RegisterLogPreprocessor(nullptr);
    VerifyHeapIfNeeded();
    NatrunBinding::natrun_shutdown();
    profiling::ScriptingProfiler::Shutdown();
    UninstallNatrunMemoryCallbacks();
}

bool LoadAndInitializeNatrun(const core::string& dataFolder)
{
    const core::string managed = AppendPathName(dataFolder, "Managed");
    const char* arguments[] = {""};
    if (!LoadNatrun(core::string()) || !InitializeNatrunFromMain(managed, managed, 1, arguments, false))
    {
        printf_console("   %s\n", "NATRUN initialization failed");
        return false;
    }
    return true;
}
