#include "Runtime/Scripting/NatrunBinding.h"

#include <dlfcn.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Modules/LoadDylib.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace NatrunBinding
{
#define NATRUN_DEFINE_BINDING(result, name, parameters) result(*name) parameters = nullptr;
NATRUN_FUNCTIONS(NATRUN_DEFINE_BINDING)
#undef NATRUN_DEFINE_BINDING
} // namespace NatrunBinding

void* gNatrunModule = nullptr;
int32_t g_NatrunClassUserDataOffset = 0;

namespace
{
bool s_Bound = false;
profiling::Marker kProfileNatrunLoad(profiling::kProfilerCategoryScripts, "Load Natrun", profiling::Marker::kFlagNone);

// Stores the symbol into the variable; false, with the console line, when it is missing.
template <typename Function>
bool Bind(Function*& variable, const char* name)
{
    variable = reinterpret_cast<Function*>(LookupSymbol(gNatrunModule, name, kSymbolRequired));
    if (variable != nullptr)
        return true;
    printf_console("natrun: function %s not found\n", name);
    return false;
}
} // namespace

bool LoadNatrun(const core::string&)
{
    ProfilerMarkerScope sample(kProfileNatrunLoad);
    gNatrunModule = RTLD_DEFAULT;
    s_Bound = false;
    bool complete = true;
#define NATRUN_BIND(result, name, parameters) complete &= Bind(NatrunBinding::name, #name);
    NATRUN_FUNCTIONS(NATRUN_BIND)
#undef NATRUN_BIND
    if (!complete)
    {
        UnloadDynamicLibrary(gNatrunModule);
        gNatrunModule = nullptr;
        return false;
    }
    s_Bound = true;
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::loadedScriptingRuntime>::Invoke(
        "loadedScriptingRuntime.Invoke");
    return true;
}

bool IsNatrunBound()
{
    return s_Bound;
}
