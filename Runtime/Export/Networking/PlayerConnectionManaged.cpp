#include "Runtime/Export/Networking/PlayerConnectionManaged.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace
{
PlayerConnectionManaged* s_Instance = nullptr;

// Calls the managed static method with the arguments `add` gives; an exception it throws is logged.
template <typename AddArguments>
void InvokeManaged(ScriptingMethodPtr method, AddArguments&& add)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    add(invocation.Arguments());
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
}

CoreScriptingClasses* ManagedMethods()
{
    return GetCoreScriptingClassesPtr();
}
} // namespace

PlayerConnectionManaged* PlayerConnectionManaged::Get()
{
    if (s_Instance == nullptr && PlayerConnection::IsValid())
    {
        s_Instance = OXLEN_NEW(PlayerConnectionManaged, kMemEditorUtility)();
        s_Instance->Initialize();
        GlobalCallbacks::Get().shutdownAfterCleanupAllObjects.Register(&PlayerConnectionManaged::OnShutdown);
    }
    return s_Instance;
}

PlayerConnectionManaged* PlayerConnectionManaged::GetIfExists()
{
    return s_Instance;
}

void PlayerConnectionManaged::CleanUp()
{
    if (s_Instance == nullptr)
        return;
    GlobalCallbacks::Get().shutdownAfterCleanupAllObjects.Unregister(&PlayerConnectionManaged::OnShutdown);
    PlayerConnectionManaged* instance = s_Instance;
    s_Instance = nullptr;
    OXLEN_DELETE(instance, kMemEditorUtility);
}

PlayerConnectionManaged::PlayerConnectionManaged() : m_Subscriptions(kMemEditorUtility) {}

PlayerConnectionManaged::~PlayerConnectionManaged()
{
    if (!PlayerConnection::IsValid())
        return;
    PlayerConnection& connection = PlayerConnection::Get();
    connection.UnregisterConnectionHandler(&PlayerConnectionManaged::OnConnected);
    connection.UnregisterDisconnectionHandler(&PlayerConnectionManaged::OnDisconnected);
    for (const OxlenGUID& messageId : m_Subscriptions)
        connection.UnregisterMessageHandler(messageId, &PlayerConnectionManaged::OnMessage);
}

void PlayerConnectionManaged::Initialize()
{
    PlayerConnection& connection = PlayerConnection::Get();
    connection.RegisterConnectionHandler(&PlayerConnectionManaged::OnConnected);
    connection.RegisterDisconnectionHandler(&PlayerConnectionManaged::OnDisconnected);
}

void PlayerConnectionManaged::Register(const OxlenGUID& messageId)
{
    m_Subscriptions.push_back(messageId);
    PlayerConnection::Get().RegisterMessageHandler(messageId, &PlayerConnectionManaged::OnMessage);
}

void PlayerConnectionManaged::Unregister(const OxlenGUID& messageId)
{
    for (size_t i = 0; i < m_Subscriptions.size(); ++i)
    {
        if (m_Subscriptions[i] == messageId)
        {
            m_Subscriptions.erase(m_Subscriptions.begin() + i);
            break;
        }
    }
    PlayerConnection::Get().UnregisterMessageHandler(messageId, &PlayerConnectionManaged::OnMessage);
}

void PlayerConnectionManaged::OnConnected(uint32_t playerId)
{
    if (CoreScriptingClasses* methods = ManagedMethods())
        InvokeManaged(methods->playerConnectionConnectedCallbackInternal,
                      [&](ScriptingArguments& arguments) { arguments.AddUInt64(playerId); });
}

// The reason stays native: scripts learn only which connection went.
void PlayerConnectionManaged::OnDisconnected(uint32_t playerId, GeneralConnection::DisconnectReason)
{
    CoreScriptingClasses* methods = ManagedMethods();
    if (s_Instance != nullptr && methods != nullptr)
        InvokeManaged(methods->playerConnectionDisconnectedCallback,
                      [&](ScriptingArguments& arguments) { arguments.AddUInt64(playerId); });
}

void PlayerConnectionManaged::OnMessage(const GeneralConnection::MessageCallbackData& message)
{
    CoreScriptingClasses* methods = ManagedMethods();
    if (methods == nullptr)
        return;
    const core::string messageId = GUIDToString(message.messageId, kMemTempAlloc);
    InvokeManaged(methods->playerConnectionMessageCallbackInternal,
                  [&](ScriptingArguments& arguments)
                  {
                      arguments.AddIntPtr(const_cast<void*>(message.data));
                      arguments.AddUInt64(message.size);
                      arguments.AddUInt64(message.connectionId);
                      arguments.AddString(std::string_view(messageId.c_str(), messageId.size()));
                  });
}

void PlayerConnectionManaged::OnShutdown()
{
    CleanUp();
}
