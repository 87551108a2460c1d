#include "Runtime/Scripting/ScriptingStackTraces.h"

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/StackTracePostprocess.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// Mode bits of the message.
constexpr int32_t kNoStackTrace = 0x40000;
constexpr int32_t kNoPositionLine = 0x4000;

ScriptingMethodPtr FindExtractStackTrace()
{
    const NatrunAssembly* assembly = NatrunBinding::natrun_domain_assembly_open(scripting_domain_get(), "OxlenEngine.dll");
    if (assembly == nullptr)
        return nullptr;
    ScriptingClassPtr utility =
        scripting_class_from_name(NatrunBinding::natrun_assembly_get_image(assembly), "OxlenEngine", "StackTraceUtility");
    return utility != nullptr ? scripting_class_get_method_from_name(utility, "ExtractStackTrace", 0) : nullptr;
}
} // namespace

LinePathResult ExtractStacktrace(std::string_view, core::string& strippedStackTrace, core::string& stackTrace,
                                 const char* file, int32_t* line, int32_t*, int32_t mode, int32_t,
                                 bool keepOriginalPosition)
{
    LinePathResult result;
    if ((mode & kNoStackTrace) != 0 || !scripting_thread_is_attached() || scripting_gc_lock_held_by_current_thread())
        return result;
    ScriptingMethodPtr extract = FindExtractStackTrace();
    if (extract == nullptr)
        return result;
    NatrunException* exception = nullptr;
    NatrunObject* trace = NatrunBinding::natrun_runtime_invoke(extract, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        printf_console("Failed to extract natrun stacktrace from Log message\n");
        return result;
    }
    const int32_t messageLine = line != nullptr ? *line : 0;
    if (!keepOriginalPosition)
    {
        result.set = true;
        result.line = messageLine;
        result.path = file != nullptr ? file : "";
    }
    stackTrace = scripting_cpp_string_for(ScriptingObjectPtr(trace).ToScriptingString());
    if (stackTrace.empty())
        return result;
    if ((mode & kNoPositionLine) == 0)
        stackTrace = Format("%s\n[%s line %d]", stackTrace.c_str(), file != nullptr ? file : "", messageLine);
    PostprocessStacktrace(stackTrace.c_str(), strippedStackTrace);
    return result;
}
