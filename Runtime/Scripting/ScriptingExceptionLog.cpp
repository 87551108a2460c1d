// Managed exceptions that reach the engine: to a log handler that scripts installed, else to the log
// with the exception's own stack traces.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTraces.h"

namespace
{
// Set while the scripts' log handler or logging switch runs on this thread. An exception that one of
// them throws is logged through here again; it goes straight to the log instead of back to them,
// which would throw again without end.
thread_local bool t_InScriptLogHooks = false;

// Whether the exception is left to the log: not when the scripts' handler took it or logging is
// off. A handler that throws has not taken it.
bool ShouldLogAfterScriptHooks(ScriptingExceptionPtr exception, int32_t contextInstanceID)
{
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingObjectPtr context = Scripting::GetScriptingWrapperForInstanceID(contextInstanceID);
    if (core.debugCallOverridenDebugHandler != nullptr &&
        Scripting::OxlenEngine::DebugProxy::CallOverridenDebugHandler(
            exception.GetBackendPtr(), Scripting::OxlenEngine::ObjectProxy(context), nullptr))
        return false;
    return core.debugIsLoggingEnabled == nullptr || Scripting::OxlenEngine::DebugProxy::IsLoggingEnabled(nullptr);
}
} // namespace

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix, bool toLogCallbacks)
{
    if (!t_InScriptLogHooks)
    {
        t_InScriptLogHooks = true;
        const bool log = ShouldLogAfterScriptHooks(exception, contextInstanceID);
        t_InScriptLogHooks = false;
        if (!log)
            return;
    }
    LogExceptionFromManaged(exception, contextInstanceID, prefix, toLogCallbacks, nullptr);
}

void LogException(ScriptingExceptionPtr exception, Object* context, const char* prefix, bool toLogCallbacks)
{
    int32_t instanceID = 0;
    if (context != nullptr)
    {
        instanceID = context->GetInstanceID();
        ScriptingWrapperFor(context);
    }
    LogException(exception, instanceID, prefix, toLogCallbacks);
}

void LogExceptionFromManaged(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                             bool toLogCallbacks, const LogExceptionFromMangedSettings* settings)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    core::string message(kMemTempAlloc);
    if (prefix != nullptr)
        message.append(prefix);
    message.append(info.condition);

    DebugStringToFileData data;
    data.message = message.c_str();
    ScriptingObjectPtr object = exception.GetBackendPtr();
    data.exceptionClassName = object != nullptr ? scripting_class_get_name(scripting_object_get_class(object)) : "";
    data.callbackStackTrace = info.strippedStackTrace.c_str();
    data.consoleStackTrace = info.stackTrace.c_str();
    data.file = info.file.c_str();
    data.line = info.line;
    data.column = info.column;
    data.mode = settings != nullptr ? settings->mode : kLogExceptionFromManagedDefaultFlags;
    data.identifier = settings != nullptr ? settings->identifier : 0;
    data.entryCallback = settings != nullptr ? settings->entryCallback : nullptr;
    data.instanceID = contextInstanceID;
    data.notifyCallbacks = toLogCallbacks;
    data.nativeFrames = info.nativeFrames;
    data.nativeFrameCount = info.nativeFrameCount;
    data.extraText0 = info.nativeImageUuid.c_str();
    data.extraText1 = info.nativeImageName.c_str();
    DebugStringToFile(data);
    if (info.nativeFrames != nullptr)
        OXLEN_FREE(kMemTempAlloc, info.nativeFrames);
}
} // namespace Scripting
