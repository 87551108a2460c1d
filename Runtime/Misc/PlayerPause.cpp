#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"

namespace
{
const MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kMessageToScripts, TypeOf<bool>());

bool s_PlayerFocused = true;
} // namespace

void SetPlayerPause(PlayerPause state, bool sendCallbacks)
{
    // The XR device's veto is left out with the XR subsystem.
    const PlayerPause current = GetPlayerPause();
    if (state == current || (state == kPlayerPausedXRFocus && current == kPlayerPaused) ||
        GetBuildSettingsPtr() == nullptr)
        return;
    if (state != kPlayerPaused && PlayerConnection::IsValid())
        PlayerConnection::Get().SetPause(false);
    // Audio and the playable director are left out with their modules.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(state == kPlayerPaused);
    // The cursor and the input reset after a pause are left out with the screen and input subsystems.
    SetPlayerPauseDirect(state);
    if ((state == kPlayerRunning || state == kPlayerPaused) && sendCallbacks)
    {
        profiling::CallbacksProfiler<&GlobalCallbacks::playerPaused> sample("playerPaused.Invoke");
        GlobalCallbacks::Get().playerPaused.Invoke(state == kPlayerPaused);
    }
    if (state == kPlayerPaused && PlayerConnection::IsValid())
        PlayerConnection::Get().SetPause(true);
}

void SetPlayerFocus(bool focused, bool force)
{
    // The screen manager's cursor lock is left out with the screen subsystem.
    if (GetBuildSettingsPtr() == nullptr || (focused == s_PlayerFocused && !force))
        return;
    s_PlayerFocused = focused;
    // Resetting the input on focus loss is left out with the input subsystem.
    Scripting::OxlenEngine::ApplicationProxy::InvokeFocusChanged(focused, nullptr);
    MessageData data;
    data.SetData(focused, TypeOf<bool>());
    SendMessageToEveryone(kApplicationFocus, data);
}

bool IsPlayerFocused()
{
    return s_PlayerFocused;
}
