#include "Runtime/Scripting/ScriptingStackTraces.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/StackTracePostprocess.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// Mode bits of the message.
constexpr int32_t kNoStackTrace = 0x40000;
constexpr int32_t kNoPositionLine = 0x4000;

ScriptingMethodPtr FindExtractStackTrace()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->IsShuttingDown())
        return nullptr;
    ScriptingClassPtr utility = manager->GetScriptingClass("OxlenEngine.dll", "OxlenEngine", "StackTraceUtility");
    return utility != nullptr ? scripting_class_get_method_from_name(utility, "ExtractStackTrace", 0) : nullptr;
}

// Takes over a text the runtime allocated.
void TakeRuntimeText(char* text, core::string& out)
{
    if (text == nullptr)
        return;
    out.assign(text);
    NatrunBinding::natrun_free(text);
}

void CopyNativeFrames(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    uintptr_t* addresses = nullptr;
    int count = 0;
    char* imageUuid = nullptr;
    char* imageName = nullptr;
    NatrunBinding::natrun_native_stack_trace(exception.GetException(), &addresses, &count, &imageUuid, &imageName);
    if (count > 0 && addresses != nullptr)
    {
        info.nativeFrames =
            static_cast<void**>(OXLEN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(void*) * static_cast<size_t>(count), 16));
        std::memcpy(info.nativeFrames, addresses, sizeof(void*) * static_cast<size_t>(count));
        info.nativeFrameCount = count;
        TakeRuntimeText(imageUuid, info.nativeImageUuid);
        TakeRuntimeText(imageName, info.nativeImageName);
    }
    else
    {
        NatrunBinding::natrun_free(imageUuid);
        NatrunBinding::natrun_free(imageName);
    }
    NatrunBinding::natrun_free(addresses);
}
} // namespace

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr extract = manager != nullptr && !manager->IsShuttingDown()
                                     ? GetCoreScriptingClasses().stackTraceUtilityExtractStringFromExceptionInternal
                                     : nullptr;
    if (extract != nullptr)
    {
        ScriptingObjectPtr message;
        ScriptingObjectPtr trace;
        ScriptingInvocation invocation(extract);
        invocation.logException = false;
        invocation.Arguments().AddObject(exception.GetBackendPtr());
        invocation.Arguments().AddOutObject(&message);
        invocation.Arguments().AddOutObject(&trace);
        ScriptingExceptionPtr thrown;
        invocation.Invoke(&thrown);
        if (thrown.GetBackendPtr() != nullptr)
        {
            const char* className = scripting_class_get_name(scripting_object_get_class(thrown.GetBackendPtr()));
            ErrorStringMsg("Couldn't extract exception string from exception (another exception of class '%s' was "
                           "thrown while processing the stack trace)",
                           className);
            return;
        }
        info.condition = scripting_cpp_string_for(message.ToScriptingString());
        info.stackTrace = scripting_cpp_string_for(trace.ToScriptingString());
        info.strippedStackTrace.clear();
        PostprocessStacktrace(info.stackTrace.c_str(), info.strippedStackTrace);
        info.file.clear();
        info.line = -1;
        info.column = -1;
        info.nativeFrames = nullptr;
        info.nativeFrameCount = 0;
        info.nativeImageUuid.clear();
        info.nativeImageName.clear();
    }
    CopyNativeFrames(exception, info);
}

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
