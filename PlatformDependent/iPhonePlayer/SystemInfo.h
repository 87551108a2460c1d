#pragma once
// What the device reports about itself.
#include "Runtime/Core/Containers/String.h"

namespace systeminfo
{
// The runtime platform of this player: 8, "iPhonePlayer".
int GetRuntimePlatform();
core::string GetRuntimePlatformString();
// The same text as the platform name.
core::string GetApplicationPackageName();

// The processors the system has online; at least 1.
int GetProcessorCount();
} // namespace systeminfo
