#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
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

// The script's kind follows from its managed class: a scriptable object, a behaviour, another
// component, or none of them.
enum class ScriptKind
{
    kBehaviour,
    kScriptableObject,
    kComponent,
    kOther,
};

ScriptKind KindOfClass(ScriptingClassPtr klass)
{
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (klass == nullptr)
        return ScriptKind::kOther;
    if (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject))
        return ScriptKind::kScriptableObject;
    if (core.duviZaderadir != nullptr && scripting_class_is_subclass_of(klass, core.duviZaderadir))
        return ScriptKind::kBehaviour;
    if (core.component != nullptr && scripting_class_is_subclass_of(klass, core.component))
        return ScriptKind::kComponent;
    return ScriptKind::kOther;
}

[[noreturn]] void ReportConstructorError(const char* memberName)
{
    using ThreadAndSerializationSafeCheck::ReportError;
    // The script is named by its managed instance's class; a host without one by its own name.
    const char* hostName = s_ConstructorHost != nullptr ? s_ConstructorHost->GetName() : "";
    if (hostName == nullptr)
        hostName = "";
    ScriptingClassPtr klass = nullptr;
    if (IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(s_ConstructorHost))
    {
        if (ScriptingObjectPtr instance = host->GetManagedInstance())
            klass = scripting_object_get_class(instance);
    }
    const char* className = klass != nullptr ? scripting_class_get_name(klass) : hostName;
    const char* kindName = "DuviZaderadir";
    switch (KindOfClass(klass))
    {
        case ScriptKind::kScriptableObject:
            ReportError(0,
                        "%s is not allowed to be called from a ScriptableObject constructor (or instance field "
                        "initializer), call it in OnEnable instead. Called from ScriptableObject '%s'.%s",
                        memberName, className, kManualNote);
        case ScriptKind::kComponent:
            kindName = "Component";
            [[fallthrough]];
        case ScriptKind::kBehaviour:
            if (hostName[0] == '\0')
                ReportError(0,
                            "%s is not allowed to be called from a %s constructor (or instance field initializer), "
                            "call it in Awake or Start instead. Called from %s '%s'.%s",
                            memberName, kindName, kindName, className, kManualNote);
            ReportError(0,
                        "%s is not allowed to be called from a %s constructor (or instance field initializer), call "
                        "it in Awake or Start instead. Called from %s '%s' on game object '%s'.%s",
                        memberName, kindName, kindName, className, hostName, kManualNote);
        case ScriptKind::kOther:
            break;
    }
    ReportError(0,
                "%s is not allowed to be called from a script constructor (or instance field initializer). "
                "Called from '%s'.%s",
                memberName, className, kManualNote);
}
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

void SetFlags(uint32_t flags)
{
    s_ThreadAndSerializationSafeCheckFlags = flags;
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
        ReportConstructorError(memberName);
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
