#pragma once
// The player's pause and focus as the host, the XR layer and the platform's overlay views report
// them. Pausing pauses audio and the director and makes the next time update a nominal step; no
// pause state stops time. Calls before the build settings are loaded are ignored. Main thread only.

#include "Runtime/Misc/PlayerLoop.h"

// `state` is a PlayerPause: 0 running, 1 paused because the XR application lost focus, 2 paused.
// A focus pause (1) never lowers a full pause (2). `sendCallbacks` invokes playerPaused on a change
// to 0 or 2. Sends no script message: the host sends "OnApplicationPause" itself.
void SetPlayerPause(PlayerPause state, bool sendCallbacks);
// Tells the scripts (their focus event, then "OnApplicationFocus") when the focus changes, or
// always with `force`.
void SetPlayerFocus(bool focused, bool force);
bool IsPlayerFocused();
