#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"

namespace
{
const MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kMessageToScripts, TypeOf<bool>());

bool s_PlayerFocused = true;
} // namespace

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
