#pragma once
// The graphics part of the plug-in interfaces: the device events plug-ins hear and the interface
// that tells them which renderer runs.
#include "Runtime/PluginInterface/OxlenInterfaces.h"

enum OxlenGfxDeviceEventType : int32_t
{
    kOxlenGfxDeviceEventInitialize = 0,
    kOxlenGfxDeviceEventShutdown = 1,
};

typedef void (*IOxlenGraphicsDeviceEventCallback)(OxlenGfxDeviceEventType eventType);

struct IOxlenGraphics : IOxlenInterface
{
    // The renderer identifier of the current device (4 before any device, 16 for Metal).
    int32_t (*GetRenderer)();
    // Device events to a plug-in that did not pass a device-event entry point at registration.
    void (*RegisterDeviceEventCallback)(IOxlenGraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(IOxlenGraphicsDeviceEventCallback callback);
};

constexpr OxlenInterfaceGUID kOxlenGraphicsGUID = {0x4f786c656e476678ULL, 0x4772617068696373ULL};
