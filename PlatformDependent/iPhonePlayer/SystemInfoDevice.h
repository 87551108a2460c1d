#pragma once
// What the device says of itself through the host's device-information call-outs: battery, names,
// system, processor, sensors and language.
#include "Runtime/Core/Containers/String.h"

namespace systeminfo
{
// 0 to 1, or -1 when the device does not report it.
float GetBatteryLevel();
// The managed battery-status value (0 unknown).
int GetBatteryStatus();
core::string GetOperatingSystem();
core::string GetProcessorType();
int GetProcessorFrequencyMHz();
// Null when the device gives none.
const char* GetDeviceUniqueIdentifier();
const char* GetDeviceName();
const char* GetDeviceModel();
bool SupportsVibration();
bool SupportsAudio();
// The managed system-language value of the user's preferred language.
int GetSystemLanguage();
} // namespace systeminfo

bool IsGyroAvailable();
