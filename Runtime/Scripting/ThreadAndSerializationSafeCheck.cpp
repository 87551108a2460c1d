#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
constexpr size_t kMessageBufferSize = 1024;

ThreadSpecificValue<uint32_t> s_ThreadAndSerializationSafeCheckFlags;
// Written and read only by the thread whose constructor bit is set.
Object* s_ConstructorHost = nullptr;

void SetFlag(uint32_t flag, bool set)
{
    const uint32_t flags = s_ThreadAndSerializationSafeCheckFlags;
    s_ThreadAndSerializationSafeCheckFlags = set ? flags | flag : flags & ~flag;
}

constexpr const char* kManualNote = "\nSee \"Script Serialization\" page in the Oxlen Manual for further details.";
} // namespace

namespace ThreadAndSerializationSafeCheck
{
void InitFromMainThread()
{
    s_ThreadAndSerializationSafeCheckFlags = kMainThread;
}

uint32_t GetFlags()
{
    return s_ThreadAndSerializationSafeCheckFlags;
}

void SetObjectConstructorBeingCalled(Object* host)
{
    s_ConstructorHost = host;
    SetFlag(kConstructorRunning, host != nullptr);
}

void SetSerializationInProgress(bool inProgress)
{
    SetFlag(kSerializing, inProgress);
}

void SetTerminating(bool terminating)
{
    SetFlag(kTerminating, terminating);
}

void ReportError(const char* memberName)
{
    const uint32_t flags = GetFlags();
    if ((flags & kConstructorRunning) != 0)
    {
        // The script is named by its managed instance's class, the host by its own name without one.
        const char* hostName = s_ConstructorHost != nullptr ? s_ConstructorHost->GetName() : "";
        if (IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(s_ConstructorHost))
        {
            if (ScriptingObjectPtr instance = host->GetManagedInstance())
                hostName = scripting_class_get_name(scripting_object_get_class(instance));
        }
        ReportError(0,
                    "%s is not allowed to be called from a script constructor (or instance field initializer). "
                    "Called from '%s'.%s",
                    memberName, hostName, kManualNote);
    }
    if ((flags & kSerializing) != 0)
        ReportError(0, "%s is not allowed to be called during serialization, call it from Awake or Start instead.%s",
                    memberName, kManualNote);
    if ((flags & kTerminating) != 0)
        ReportError(0, "%s can not be called while the application is terminating.", memberName);
    ReportError(0,
                "%s can only be called from the main thread.\nConstructors and field initializers will be executed "
                "from the loading thread when loading a scene.\nDon't use this function in the constructor or field "
                "initializers, instead move initialization code to the Awake or Start function.",
                memberName);
}

void ReportError(int unused, const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ReportErrorFormatted(unused, text);
}

void ReportErrorFormatted(int, const char* text)
{
    Scripting::RaiseThreadAndSerializationSafeException("%s", text);
}
} // namespace ThreadAndSerializationSafeCheck
