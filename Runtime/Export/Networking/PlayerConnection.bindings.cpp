#include "Runtime/Export/Networking/PlayerConnection.bindings.h"

#include "Runtime/Export/Networking/PlayerConnectionManaged.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

// A byte array as pointer and length, read in place; empty for null.
struct ByteArrayView
{
    const void* data = nullptr;
    int size = 0;
};

ByteArrayView ViewOf(ScriptingBackendNativeArrayPtrOpaque* array_)
{
    const ScriptingArrayPtr array(array_);
    ByteArrayView view;
    view.size = static_cast<int>(scripting_array_length_safe(array));
    view.data = view.size != 0 ? scripting_array_element_ptr(array, 0, 1) : nullptr;
    return view;
}

unsigned char PlayerConnectionInternal_CUSTOM_IsConnected()
{
    OXLEN_SCRIPTING_GUARD("IsConnected");
    return PlayerConnectionInternal_Bindings::IsConnected() ? 1 : 0;
}

void PlayerConnectionInternal_CUSTOM_Initialize()
{
    OXLEN_SCRIPTING_GUARD("Initialize");
    PlayerConnectionInternal_Bindings::Initialize();
}

void PlayerConnectionInternal_CUSTOM_RegisterInternal(ScriptingBackendNativeStringPtrOpaque* messageId_)
{
    OXLEN_SCRIPTING_GUARD("RegisterInternal");
    StringMarshaller messageId(messageId_);
    PlayerConnectionInternal_Bindings::RegisterInternal(messageId);
}

void PlayerConnectionInternal_CUSTOM_UnregisterInternal(ScriptingBackendNativeStringPtrOpaque* messageId_)
{
    OXLEN_SCRIPTING_GUARD("UnregisterInternal");
    StringMarshaller messageId(messageId_);
    PlayerConnectionInternal_Bindings::UnregisterInternal(messageId);
}

// static void PlayerConnectionInternal.SendMessage(string messageId, byte[] data, int playerId)
void PlayerConnectionInternal_CUSTOM_SendMessage(ScriptingBackendNativeStringPtrOpaque* messageId_,
                                                 ScriptingBackendNativeArrayPtrOpaque* data_, int playerId)
{
    OXLEN_SCRIPTING_GUARD("SendMessage");
    StringMarshaller messageId(messageId_);
    const ByteArrayView data = ViewOf(data_);
    PlayerConnectionInternal_Bindings::SendMessage(messageId, data.data, data.size, playerId);
}

unsigned char PlayerConnectionInternal_CUSTOM_TrySendMessage(ScriptingBackendNativeStringPtrOpaque* messageId_,
                                                             ScriptingBackendNativeArrayPtrOpaque* data_, int playerId)
{
    OXLEN_SCRIPTING_GUARD("TrySendMessage");
    StringMarshaller messageId(messageId_);
    const ByteArrayView data = ViewOf(data_);
    return PlayerConnectionInternal_Bindings::TrySendMessage(messageId, data.data, data.size, playerId) ? 1 : 0;
}

void PlayerConnectionInternal_CUSTOM_PollInternal()
{
    OXLEN_SCRIPTING_GUARD("PollInternal");
    PlayerConnectionInternal_Bindings::PollInternal();
}

void PlayerConnectionInternal_CUSTOM_DisconnectAll()
{
    OXLEN_SCRIPTING_GUARD("DisconnectAll");
    PlayerConnectionInternal_Bindings::DisconnectAll();
}

const InternalCallEntry kPlayerConnectionInternalBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::IsConnected",
                        PlayerConnectionInternal_CUSTOM_IsConnected),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::Initialize", PlayerConnectionInternal_CUSTOM_Initialize),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::RegisterInternal",
                        PlayerConnectionInternal_CUSTOM_RegisterInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::UnregisterInternal",
                        PlayerConnectionInternal_CUSTOM_UnregisterInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::SendMessage",
                        PlayerConnectionInternal_CUSTOM_SendMessage),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::TrySendMessage",
                        PlayerConnectionInternal_CUSTOM_TrySendMessage),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::PollInternal",
                        PlayerConnectionInternal_CUSTOM_PollInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.PlayerConnectionInternal::DisconnectAll",
                        PlayerConnectionInternal_CUSTOM_DisconnectAll),
};
} // namespace

namespace PlayerConnectionInternal_Bindings
{
bool IsConnected()
{
    return PlayerConnection::IsValid() && PlayerConnection::Get().HasConnections();
}

void Initialize()
{
    PlayerConnectionManaged::Get();
}

void RegisterInternal(const core::string& messageId)
{
    if (PlayerConnectionManaged* proxy = PlayerConnectionManaged::Get())
        proxy->Register(StringToGUID(messageId));
}

void UnregisterInternal(const core::string& messageId)
{
    if (PlayerConnectionManaged* proxy = PlayerConnectionManaged::Get())
        proxy->Unregister(StringToGUID(messageId));
}

void SendMessage(const core::string& messageId, const void* data, int size, int playerId)
{
    if (PlayerConnection::IsValid() && size >= 0)
        PlayerConnection::Get().SendMessage(static_cast<uint32_t>(playerId), StringToGUID(messageId), data,
                                            static_cast<uint32_t>(size), GeneralConnection::kSendModeBlocking);
}

bool TrySendMessage(const core::string& messageId, const void* data, int size, int playerId)
{
    return PlayerConnection::IsValid() && size >= 0 &&
           PlayerConnection::Get().TrySendMessage(static_cast<uint32_t>(playerId), StringToGUID(messageId), data,
                                                  static_cast<uint32_t>(size));
}

void PollInternal()
{
    DevConnectionsPoll(2);
}

void DisconnectAll()
{
    if (!PlayerConnection::IsValid())
        return;
    PlayerConnection& connection = PlayerConnection::Get();
    connection.Disable();
    connection.DisconnectAll();
}
} // namespace PlayerConnectionInternal_Bindings

InternalCallTable GetPlayerConnectionInternalBindings()
{
    return MakeInternalCallTable(kPlayerConnectionInternalBindings);
}
