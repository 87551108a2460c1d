// The script component's calls into its script beyond the life cycle: engine messages, the checked
// invocation of one method with at most one argument, and a returned enumerator turned into a
// coroutine.
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Mono/ScriptMethodInvocation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/FormatString.h"

// The registered types of message values the script component treats specially.
class Collision;
class Collision2D;
struct MonoObject;

namespace
{
// The method of the message's slot, null when the script has none.
ScriptingMethodPtr MessageMethod(const ScriptingMethodPtr* methods, int messageID)
{
    return methods != nullptr && messageID >= 0 ? methods[kFixedScriptMethodCount + messageID] : nullptr;
}

// The managed value the message carries for the method; false when the method cannot take it (the
// reason is logged).
bool MessageArgument(DuviZaderadir& behaviour, ScriptingMethodPtr method, const MessageData& data,
                     ScriptingInvocation& invocation)
{
    ScriptingArguments& arguments = invocation.Arguments();
    if (data.type == nullptr)
        return true;
    if (data.type == TypeOf<int>())
        arguments.AddInt(data.GetData<int>());
    else if (data.type == TypeOf<float>())
        arguments.AddFloat(data.GetData<float>());
    else if (data.type == TypeOf<bool>())
        arguments.AddBoolean(data.data != 0);
    else if (data.type == TypeOf<Collision>())
    {
        // The sender stores the managed collision in the data word.
        arguments.AddObject(ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(data.data)));
    }
    else if (data.type == TypeOf<Collision2D>())
    {
        // Only the 2D physics module can make the managed collision; it is not built in.
        arguments.AddObject(ScriptingObjectPtr());
    }
    else if (data.type == TypeOf<MonoObject>())
    {
        ScriptingObjectPtr object = data.scriptingObject;
        if (object != nullptr && scripting_method_get_argument_count(method) > 0)
        {
            const ScriptingClassPtr expected =
                scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0));
            const ScriptingClassPtr given = scripting_object_get_class(object);
            if (expected != nullptr && !scripting_class_is_subclass_of(given, expected))
            {
                const core::string text =
                    Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                           scripting_method_get_name(method), scripting_class_get_name(expected),
                           scripting_class_get_name(given));
                LogScriptMessage(text, kLogModeError, behaviour.GetInstanceID());
                return false;
            }
        }
        arguments.AddObject(object);
    }
    else
    {
        // An engine object: its managed wrapper.
        arguments.AddObject(Scripting::ScriptingWrapperFor(data.GetData<Object*>()));
    }
    // A handler declared without the parameter is called without it.
    invocation.AdjustArgumentsToMatchMethod();
    return true;
}
} // namespace

void DuviZaderadir::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    DuviZaderadir& behaviour = *static_cast<DuviZaderadir*>(receiver);
    ScriptingObjectPtr instance = behaviour.GetManagedInstance();
    if (behaviour.IsStateMachineBehaviour() || instance == nullptr)
        return;
    ScriptingMethodPtr method = MessageMethod(behaviour.m_ScriptRef.GetMethods(), messageID);
    if (method == nullptr)
        return;
    const MessageIdentifier* message = MessageHandler::Get().MessageIDToMessageIdentifier(messageID);
    if (!behaviour.GetEnabled() && message != nullptr &&
        (message->options & MessageIdentifier::kMessageOnlyWhenEnabled) != 0)
        return;
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    if (!MessageArgument(behaviour, method, data, invocation))
        return;
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr returned = invocation.Invoke(&exception);
    if (!exception.IsSet() && returned != nullptr)
        behaviour.HandleCoroutineReturnValue(method, returned);
}

bool DuviZaderadir::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    const DuviZaderadir& behaviour = *static_cast<const DuviZaderadir*>(receiver);
    return behaviour.GetManagedInstance() != nullptr &&
           MessageMethod(behaviour.m_ScriptRef.GetMethods(), messageID) != nullptr;
}

uint32_t DuviZaderadir::CalculateSupportedMessages()
{
    const ScriptingMethodPtr* methods = m_ScriptRef.GetMethods();
    if (GetManagedInstance() == nullptr || methods == nullptr)
        return 0;
    uint32_t mask = 0;
    const MessageHandler& handler = MessageHandler::Get();
    for (int id = 0; id < MessageIdentifier::GetOptimizedMessageCount(); ++id)
    {
        const MessageIdentifier* message = handler.MessageIDToMessageIdentifier(id);
        if (message != nullptr && (message->options & MessageIdentifier::kMessageToScripts) != 0 &&
            MessageMethod(methods, id) != nullptr)
            mask |= 1u << (id % 32);
    }
    return mask;
}

ScriptingObjectPtr DuviZaderadir::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                                 ScriptingExceptionPtr* exception)
{
    return InvokeScriptMethodChecked(GetManagedInstance(), method, argument, GetInstanceID(), exception);
}

Coroutine* DuviZaderadir::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr returned = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception.IsSet())
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr, true);
        return nullptr;
    }
    return returned != nullptr ? HandleCoroutineReturnValue(method, returned) : nullptr;
}

Coroutine* DuviZaderadir::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (scripting_class_from_type(scripting_method_get_returntype(method)) != common.iEnumerator)
        return nullptr;
    Coroutine* running = nullptr;
    Coroutine::TryCreateAndRun(*this, returned, method, &running);
    return running;
}
