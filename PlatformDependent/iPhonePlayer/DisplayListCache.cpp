#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"

#include "PlatformDependent/iPhonePlayer/DeferredPlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
struct DisplayDeviceCache
{
    uint32_t slotCount;
    uint32_t displayCount;
    DisplayDevice displays[kMaxDisplayDevices];
};

DisplayDeviceCache s_DisplayDeviceCache;
bool s_DisplayDeviceCacheValid[kMaxDisplayDevices];

bool IsInList(void* handle, void** displays, int count)
{
    for (int i = 0; i < count; ++i)
        if (displays[i] == handle)
            return true;
    return false;
}

int FindSlot(void* handle)
{
    for (uint32_t slot = 0; slot < s_DisplayDeviceCache.slotCount; ++slot)
        if (s_DisplayDeviceCache.displays[slot].handle == handle)
            return int(slot);
    return -1;
}

// The first hole, else a new slot while fewer than eight are in use; -1 when all are taken.
int FreeSlot()
{
    const int hole = FindSlot(nullptr);
    if (hole >= 0 || s_DisplayDeviceCache.slotCount == kMaxDisplayDevices)
        return hole;
    return int(s_DisplayDeviceCache.slotCount++);
}

void InvokeDisplayMethod(ScriptingMethodPtr method, ScriptingArrayPtr list)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    if (list != nullptr)
        invocation.Arguments().AddArray(list);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
}
} // namespace

void OxlenUpdateDisplayListCache(void** displays, int count)
{
    if (count < 0 || (displays == nullptr && count > 0))
    {
        ErrorStringMsg("OxlenUpdateDisplayListCache: a list of %d displays at %p is not a display list", count,
                       static_cast<void*>(displays));
        return;
    }
    s_DisplayDeviceCache.displayCount = uint32_t(count);
    for (uint32_t slot = 0; slot < s_DisplayDeviceCache.slotCount; ++slot)
    {
        DisplayDevice& device = s_DisplayDeviceCache.displays[slot];
        if (device.handle != nullptr && !IsInList(device.handle, displays, count))
            device.handle = nullptr;
    }
    for (int i = 0; i < count; ++i)
    {
        // A null handle names no display; it would fill a hole that stays empty.
        if (displays[i] == nullptr || FindSlot(displays[i]) >= 0)
            continue;
        const int slot = FreeSlot();
        if (slot >= 0)
            s_DisplayDeviceCache.displays[slot] = DisplayDevice{displays[i], 0, 0};
    }
    for (uint32_t slot = 0; slot < s_DisplayDeviceCache.slotCount; ++slot)
        s_DisplayDeviceCacheValid[slot] = false;
    iphone::ShouldFireDisplaysUpdated();
}

void OxlenInvalidateDisplayDataCache(void* display)
{
    const int slot = display != nullptr ? FindSlot(display) : -1;
    if (slot >= 0)
        s_DisplayDeviceCacheValid[slot] = false;
}

void OxlenUpdateScriptingDisplayListFromCache()
{
    const ScriptingMethodPtr method = GetCoreScriptingClasses().displayRecreateDisplayList;
    if (method == nullptr)
        return;
    const uint32_t count = s_DisplayDeviceCache.displayCount;
    ScriptingArrayPtr list = scripting_array_new(GetCommonScriptingClasses().intPtr, sizeof(void*), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        void* handle = i < s_DisplayDeviceCache.slotCount ? s_DisplayDeviceCache.displays[i].handle : nullptr;
        *static_cast<void**>(scripting_array_element_ptr(list, int(i), sizeof(void*))) = handle;
    }
    InvokeDisplayMethod(method, list);
}

void FireDisplaysUpdated()
{
    OxlenUpdateScriptingDisplayListFromCache();
    InvokeDisplayMethod(GetCoreScriptingClasses().displayFireDisplaysUpdated, nullptr);
}

DisplayDevice* OxlenDisplayManager_GetDisplayDeviceAt(int index)
{
    if (index < 0 || uint32_t(index) >= s_DisplayDeviceCache.slotCount)
        return nullptr;
    DisplayDevice& device = s_DisplayDeviceCache.displays[index];
    if (device.handle == nullptr)
        return nullptr;
    if (!s_DisplayDeviceCacheValid[index])
    {
        s_DisplayDeviceCacheValid[index] = true;
        OxlenDisplayManager_DisplayRenderingResolution(device.handle, &device.renderingWidth,
                                                       &device.renderingHeight);
    }
    return &device;
}

bool OxlenDisplayManager_DisplayActiveAt(int index)
{
    if (index < 0 || index >= kMaxDisplayDevices || s_DisplayDeviceCache.displays[index].handle == nullptr)
        return false;
    return OxlenDisplayManager_DisplayActive(s_DisplayDeviceCache.displays[index].handle) != 0;
}

int OxlenDisplayManager_ActivateDisplay(void* display, int width, int height, int)
{
    OxlenActivateScreenForRendering(display);
    if (width != 0 && height != 0)
        OxlenDisplayManager_SetRenderingResolution(display, width, height);
    return 0;
}

void OxlenDisplayManager_InitScripting()
{
}

bool OxlenDisplayManager_Initialize()
{
    return true;
}

int OxlenDisplayManager_SetDisplayParam(void*, int, int, int, int)
{
    return 0;
}

int OxlenDisplayManager_RelativeMouseAt(int, int, int* relativeX, int* relativeY)
{
    if (relativeX != nullptr)
        *relativeX = 0;
    if (relativeY != nullptr)
        *relativeY = 0;
    return 0;
}

int OxlenDisplayManager_RequiresBlitToBackbuffer(void*)
{
    return 0;
}

int OxlenDisplayManager_RequiresSRGBBlitToBackbuffer(void*)
{
    return 0;
}

uint32_t GetDisplayDeviceSlotCount()
{
    return s_DisplayDeviceCache.slotCount;
}

uint32_t GetReportedDisplayCount()
{
    return s_DisplayDeviceCache.displayCount;
}

void ClearDisplayListCache()
{
    s_DisplayDeviceCache = DisplayDeviceCache{};
    for (bool& valid : s_DisplayDeviceCacheValid)
        valid = false;
}
