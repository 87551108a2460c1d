#pragma once
// Small services of the device and the application object: vibration, the idle timer that dims the
// screen, and opening addresses. Main thread.
#include "Runtime/Core/Containers/String.h"

namespace iphone
{
// Decided on first use from the device model (iPhones vibrate) and kept for the run.
bool SupportsVibration();
} // namespace iphone

// Plays the platform's vibration sound.
void Vibrate();
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
// Asks the platform to open the address; nothing is reported back.
void OpenURL(const core::string& url);
