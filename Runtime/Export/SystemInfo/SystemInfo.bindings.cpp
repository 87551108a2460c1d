#include "Runtime/Export/SystemInfo/SystemInfo.bindings.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"
#include "Runtime/Misc/SystemInfoNames.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using ManagedText = ScriptingBackendNativeStringPtrOpaque*;

ManagedText ToManaged(const char* text)
{
    return text != nullptr ? scripting_string_new(text).GetBackendPointer() : nullptr;
}

// Every device of this platform is a handheld.
constexpr int kDeviceTypeHandheld = 1;

float SystemInfo_CUSTOM_GetBatteryLevel()
{
    OXLEN_SCRIPTING_GUARD("GetBatteryLevel");
    return systeminfo::GetBatteryLevel();
}

int SystemInfo_CUSTOM_GetBatteryStatus()
{
    OXLEN_SCRIPTING_GUARD("GetBatteryStatus");
    return systeminfo::GetBatteryStatus();
}

ManagedText SystemInfo_CUSTOM_GetOperatingSystem()
{
    OXLEN_SCRIPTING_GUARD("GetOperatingSystem");
    return ToManaged(systeminfo::GetOperatingSystem().c_str());
}

int SystemInfo_CUSTOM_GetOperatingSystemFamily()
{
    OXLEN_SCRIPTING_GUARD("GetOperatingSystemFamily");
    return systeminfo::GetOperatingSystemFamily();
}

ManagedText SystemInfo_CUSTOM_GetProcessorType()
{
    OXLEN_SCRIPTING_GUARD("GetProcessorType");
    return ToManaged(systeminfo::GetProcessorType().c_str());
}

int SystemInfo_CUSTOM_GetProcessorFrequencyMHz()
{
    OXLEN_SCRIPTING_GUARD("GetProcessorFrequencyMHz");
    return systeminfo::GetProcessorFrequencyMHz();
}

int SystemInfo_CUSTOM_GetProcessorCount()
{
    OXLEN_SCRIPTING_GUARD("GetProcessorCount");
    return systeminfo::GetProcessorCount();
}

int SystemInfo_CUSTOM_GetPhysicalMemoryMB()
{
    OXLEN_SCRIPTING_GUARD("GetPhysicalMemoryMB");
    return systeminfo::GetPhysicalMemoryMB();
}

ManagedText SystemInfo_CUSTOM_GetDeviceUniqueIdentifier()
{
    OXLEN_SCRIPTING_GUARD("GetDeviceUniqueIdentifier");
    return ToManaged(systeminfo::GetDeviceUniqueIdentifier());
}

ManagedText SystemInfo_CUSTOM_GetDeviceName()
{
    OXLEN_SCRIPTING_GUARD("GetDeviceName");
    return ToManaged(systeminfo::GetDeviceName());
}

ManagedText SystemInfo_CUSTOM_GetDeviceModel()
{
    OXLEN_SCRIPTING_GUARD("GetDeviceModel");
    return ToManaged(systeminfo::GetDeviceModel());
}

unsigned char SystemInfo_CUSTOM_SupportsAccelerometer()
{
    OXLEN_SCRIPTING_GUARD("SupportsAccelerometer");
    return systeminfo::SupportsAccelerometer() ? 1 : 0;
}

unsigned char SystemInfo_CUSTOM_IsGyroAvailable()
{
    OXLEN_SCRIPTING_GUARD("IsGyroAvailable");
    return IsGyroAvailable() ? 1 : 0;
}

unsigned char SystemInfo_CUSTOM_SupportsLocationService()
{
    OXLEN_SCRIPTING_GUARD("SupportsLocationService");
    return systeminfo::SupportsLocationService() ? 1 : 0;
}

unsigned char SystemInfo_CUSTOM_SupportsVibration()
{
    OXLEN_SCRIPTING_GUARD("SupportsVibration");
    return systeminfo::SupportsVibration() ? 1 : 0;
}

unsigned char SystemInfo_CUSTOM_SupportsAudio()
{
    OXLEN_SCRIPTING_GUARD("SupportsAudio");
    return systeminfo::SupportsAudio() ? 1 : 0;
}

int SystemInfo_CUSTOM_GetDeviceType()
{
    OXLEN_SCRIPTING_GUARD("GetDeviceType");
    return kDeviceTypeHandheld;
}

const InternalCallEntry kSystemInfoBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetBatteryLevel", SystemInfo_CUSTOM_GetBatteryLevel),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetBatteryStatus", SystemInfo_CUSTOM_GetBatteryStatus),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetOperatingSystem", SystemInfo_CUSTOM_GetOperatingSystem),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetOperatingSystemFamily",
                        SystemInfo_CUSTOM_GetOperatingSystemFamily),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetProcessorType", SystemInfo_CUSTOM_GetProcessorType),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetProcessorFrequencyMHz",
                        SystemInfo_CUSTOM_GetProcessorFrequencyMHz),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetProcessorCount", SystemInfo_CUSTOM_GetProcessorCount),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetPhysicalMemoryMB", SystemInfo_CUSTOM_GetPhysicalMemoryMB),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetDeviceUniqueIdentifier",
                        SystemInfo_CUSTOM_GetDeviceUniqueIdentifier),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetDeviceName", SystemInfo_CUSTOM_GetDeviceName),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetDeviceModel", SystemInfo_CUSTOM_GetDeviceModel),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::SupportsAccelerometer", SystemInfo_CUSTOM_SupportsAccelerometer),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::IsGyroAvailable", SystemInfo_CUSTOM_IsGyroAvailable),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::SupportsLocationService",
                        SystemInfo_CUSTOM_SupportsLocationService),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::SupportsVibration", SystemInfo_CUSTOM_SupportsVibration),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::SupportsAudio", SystemInfo_CUSTOM_SupportsAudio),
    OXLEN_INTERNAL_CALL("OxlenEngine.SystemInfo::GetDeviceType", SystemInfo_CUSTOM_GetDeviceType),
};
} // namespace

InternalCallTable GetSystemInfoBindings()
{
    return MakeInternalCallTable(kSystemInfoBindings);
}
