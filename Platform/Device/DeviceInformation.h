#pragma once
// The device-information call-outs the host answers on a device (name, model, system version,
// battery, vendor identifier, preferred language, processor and sensors), as a Linux machine stands
// in for them: the processor from the system, fixed answers for what a desktop has no notion of.
// Callable from any thread; the texts are static.
extern "C"
{
const char* OxlenDeviceName();
const char* OxlenDeviceModel();
// The operating system's name and version, as "iOS 17.0".
const char* OxlenSystemDescription();
// A stable identifier of the device for this vendor's applications.
const char* OxlenVendorIdentifier();
// 0 to 1; -1 when the device does not report it.
float OxlenBatteryLevel();
// The managed battery-status values: 0 unknown, 1 charging, 2 discharging, 3 not charging, 4 full.
int OxlenBatteryState();
// The user's first preferred language as a lower-case code ("en-us").
const char* OxlenPreferredLanguage();
// The processor's name and nominal speed; 0 MHz when the system does not say.
const char* OxlenProcessorName();
int OxlenProcessorFrequencyMHz();
bool OxlenDeviceHasGyroscope();
bool OxlenDeviceCanVibrate();
}
