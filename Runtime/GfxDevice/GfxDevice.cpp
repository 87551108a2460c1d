#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxCustomMarkerFunction* s_CustomMarkerFunction = nullptr;
} // namespace

double GfxDevice::WaitForLastPresentationAndGetTimestamp()
{
    return GetTimeSinceStartup();
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    if (s_CustomMarkerFunction != nullptr)
        s_CustomMarkerFunction(eventId);
}

void SetGfxCustomMarkerFunction(GfxCustomMarkerFunction* function)
{
    s_CustomMarkerFunction = function;
}

GfxDevice& GetGfxDevice()
{
    if (s_GfxDevice == nullptr)
        FatalErrorString("Graphics device is null.");
    return *s_GfxDevice;
}

GfxDevice* GetGfxDevicePtr()
{
    return s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    return GetGfxDevice();
}

bool IsRealGfxDeviceThread()
{
    return CurrentThread::IsMainThread();
}

GfxDevice* InitializeGfxDevice()
{
    // The Metal device, the render-thread client and the graphics threading mode are not built:
    // every run takes the null device.
    if (s_GfxDevice == nullptr)
        SetGfxDevice(CreateNullGfxDevice());
    return s_GfxDevice;
}

void DestroyGfxDevice()
{
    if (s_GfxDevice == nullptr)
        return;
    OXLEN_DELETE(s_GfxDevice, kMemGfxDevice);
    s_GfxDevice = nullptr;
}
