#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/ThreadJobIndex.h"
#include "Runtime/Scripting/FervoAbort.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"

using namespace NatrunBinding;

namespace
{
constexpr size_t kMessageBufferSize = 5120;

bool InFervoContext()
{
    return (ThreadJobIndex::GetActiveJobIndex() & ThreadJobIndex::kCompiledJobBit) != 0;
}

ScriptingExceptionPtr CreateFervoException(const char* nameSpace, const char* className, const char* message)
{
    FervoExceptionRecord* record = OXLEN_NEW_ALIGNED(FervoExceptionRecord, kMemScriptingNativeRuntime, 8)();
    record->name.assign(nameSpace);
    record->name.append("::");
    record->name.append(className);
    record->message.assign(message);
    return ScriptingExceptionPtr::FromFervoRecord(record);
}

ScriptingExceptionPtr CreateManagedExceptionCommonMessage(const char* nameSpace, const char* className,
                                                          const char* message)
{
    if (InFervoContext())
        return CreateFervoException(nameSpace, className, message);
    return ScriptingExceptionPtr::FromObject(
        natrun_exception_from_name_msg(natrun_get_corlib(), nameSpace, className, message));
}

// The engine's exception lives in the core module, found among the loaded assemblies by name.
ScriptingExceptionPtr CreateOxlenExceptionImpl(const char* message)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return ScriptingExceptionPtr();
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        if (manager->GetAssemblyName(i) == "OxlenEngine.CoreModule.dll")
            return ScriptingExceptionPtr::FromObject(natrun_exception_from_name_msg(
                manager->GetImageFromAssemblyIndex(i), "OxlenEngine", "OxlenException", message));
    }
    return ScriptingExceptionPtr();
}

ScriptingExceptionPtr CreateOxlenExceptionCommonMessage(const char* message)
{
    if (InFervoContext())
        return CreateFervoException("OxlenEngine", "OxlenException", message);
    return CreateOxlenExceptionImpl(message);
}

// The message of a formatted creator, cut to the buffer.
struct FormattedMessage
{
    char text[kMessageBufferSize];

    FormattedMessage(const char* format, va_list arguments) { vsnprintf(text, sizeof(text), format, arguments); }
};

#define OXLEN_FORMATTED_EXCEPTION(function, nameSpace, className)                                                      \
    ScriptingExceptionPtr function(const char* format, ...)                                                            \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        FormattedMessage message(format, arguments);                                                                   \
        va_end(arguments);                                                                                             \
        return CreateManagedExceptionCommonMessage(nameSpace, className, message.text);                                \
    }
} // namespace

ScriptingExceptionPtr ScriptingExceptionPtr::FromObject(NatrunException* exception)
{
    ScriptingExceptionPtr result;
    natrun_gc_wbarrier_set_field(nullptr, result.m_Object.GetSlot(), reinterpret_cast<NatrunObject*>(exception));
    return result;
}

ScriptingExceptionPtr ScriptingExceptionPtr::FromFervoRecord(FervoExceptionRecord* record)
{
    ScriptingExceptionPtr result;
    result.m_Fervo = record;
    return result;
}

namespace Scripting
{
OXLEN_FORMATTED_EXCEPTION(CreateArgumentException, "System", "ArgumentException")
OXLEN_FORMATTED_EXCEPTION(CreateNullReferenceException, "System", "NullReferenceException")
OXLEN_FORMATTED_EXCEPTION(CreateInvalidOperationException, "System", "InvalidOperationException")
OXLEN_FORMATTED_EXCEPTION(CreateOutOfRangeException, "System", "IndexOutOfRangeException")
OXLEN_FORMATTED_EXCEPTION(CreateNotSupportedException, "System", "NotSupportedException")
#undef OXLEN_FORMATTED_EXCEPTION

ScriptingExceptionPtr CreateOxlenException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormattedMessage message(format, arguments);
    va_end(arguments);
    return CreateOxlenExceptionCommonMessage(message.text);
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    if (InFervoContext())
        return CreateFervoException("System", "NullArgumentException", parameterName);
    return ScriptingExceptionPtr::FromObject(natrun_get_exception_argument_null(parameterName));
}

ScriptingExceptionPtr CreateUnavailableOperationException(const char* operation)
{
    return CreateInvalidOperationException("%s is not available: its subsystem is not part of this runtime yet.",
                                           operation);
}

ScriptingExceptionPtr CreateNullExceptionObject(ScriptingObjectPtr)
{
    if (InFervoContext())
        return CreateFervoException("System", "NullReferenceException", "");
    return ScriptingExceptionPtr::FromObject(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "NullReferenceException", ""));
}

bool CreateNullReferenceExceptionIfNull(const void* pointer, ScriptingExceptionPtr* exception, const char* format, ...)
{
    if (pointer != nullptr)
        return false;
    va_list arguments;
    va_start(arguments, format);
    FormattedMessage message(format, arguments);
    va_end(arguments);
    *exception = CreateManagedExceptionCommonMessage("System", "NullReferenceException", message.text);
    return true;
}

bool CreateNullReferenceExceptionIfNull(ScriptingObjectPtr object, ScriptingExceptionPtr* exception, const char* format,
                                        ...)
{
    if (object != nullptr)
        return false;
    va_list arguments;
    va_start(arguments, format);
    FormattedMessage message(format, arguments);
    va_end(arguments);
    *exception = CreateManagedExceptionCommonMessage("System", "NullReferenceException", message.text);
    return true;
}

void RaiseThreadAndSerializationSafeException(const char* format, ...)
{
    ScriptingExceptionPtr exception;
    {
        va_list arguments;
        va_start(arguments, format);
        FormattedMessage message(format, arguments);
        va_end(arguments);
        exception = CreateOxlenExceptionCommonMessage(message.text);
    }
    scripting_raise_exception(exception);
}

void RuntimeObjectInitLogException(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception;
    natrun_runtime_object_init_exception(object.GetBackendPointer(), exception.GetRuntimeSlot());
    if (exception.GetBackendPtr() != nullptr)
        LogException(exception, 0, nullptr, true);
}
} // namespace Scripting

void scripting_raise_exception(ScriptingExceptionPtr exception)
{
    if (!InFervoContext())
        natrun_raise_exception(exception.GetException());
    FervoExceptionRecord* record = exception.GetFervoRecord();
    if (record == nullptr)
        fervo_abort("FervoException", "FervoException data is null");
    // The record goes before the abort, which never returns; the texts live on in fixed buffers.
    char name[kMessageBufferSize];
    char message[kMessageBufferSize];
    snprintf(name, sizeof(name), "%s", record->name.empty() ? "Exception name is missing" : record->name.c_str());
    snprintf(message, sizeof(message), "%s",
             record->message.empty() ? "Exception message is missing" : record->message.c_str());
    OXLEN_DELETE(record, kMemScriptingNativeRuntime);
    fervo_abort(name, message);
}
