#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"

#include "Platform/Device/DeviceInformation.h"
#include "Runtime/Misc/SystemInfoNames.h"

namespace systeminfo
{
float GetBatteryLevel()
{
    return OxlenBatteryLevel();
}

int GetBatteryStatus()
{
    return OxlenBatteryState();
}

core::string GetOperatingSystem()
{
    return core::string(OxlenSystemDescription());
}

core::string GetProcessorType()
{
    return core::string(OxlenProcessorName());
}

int GetProcessorFrequencyMHz()
{
    return OxlenProcessorFrequencyMHz();
}

const char* GetDeviceUniqueIdentifier()
{
    return OxlenVendorIdentifier();
}

const char* GetDeviceName()
{
    return OxlenDeviceName();
}

const char* GetDeviceModel()
{
    return OxlenDeviceModel();
}

bool SupportsVibration()
{
    return OxlenDeviceCanVibrate();
}

bool SupportsAudio()
{
    // Every device of this platform has audio output.
    return true;
}

int GetSystemLanguage()
{
    const char* language = OxlenPreferredLanguage();
    return ISOToSystemLanguage(language != nullptr ? language : "");
}
} // namespace systeminfo

bool IsGyroAvailable()
{
    return OxlenDeviceHasGyroscope();
}
