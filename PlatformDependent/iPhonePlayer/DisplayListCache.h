#pragma once
// The displays the host reports, kept in eight slots whose indices are the display numbers that
// cameras, scripts and the renderer use. A display keeps its slot while it stays connected; a
// removed display leaves a hole that the next new display fills, and nothing moves. Each slot
// remembers the display's rendering resolution, asked of the host once and again after the host
// says it changed or after any new list. Scripts see the cache as an array of display handles.
// Main thread only.
#include <cstdint>

// One slot: the host's display handle (null for an empty slot) and its rendering resolution.
struct DisplayDevice
{
    void* handle;
    int32_t renderingWidth;
    int32_t renderingHeight;
};

constexpr int kMaxDisplayDevices = 8;

extern "C"
{
// A negative count, or a null list with a positive count, is refused with an error.
void OxlenUpdateDisplayListCache(void** displays, int count);
// The display's resolution is asked of the host again at its next use; an unknown display does
// nothing.
void OxlenInvalidateDisplayDataCache(void* display);
// The scripting display list from the cache, then the scripts' displays-updated event.
void FireDisplaysUpdated();

// Null outside the slots in use and for an empty slot.
DisplayDevice* OxlenDisplayManager_GetDisplayDeviceAt(int index);
bool OxlenDisplayManager_DisplayActiveAt(int index);
// Makes the display the render target; a zero width or height keeps its resolution. The refresh
// rate is not used. Answers 0.
int OxlenDisplayManager_ActivateDisplay(void* display, int width, int height, int refreshRate);
void OxlenDisplayManager_InitScripting();
bool OxlenDisplayManager_Initialize();
// This platform has no display parameters, relative mouse positions or back-buffer blits.
int OxlenDisplayManager_SetDisplayParam(void* display, int width, int height, int x, int y);
int OxlenDisplayManager_RelativeMouseAt(int x, int y, int* relativeX, int* relativeY);
int OxlenDisplayManager_RequiresBlitToBackbuffer(void* display);
int OxlenDisplayManager_RequiresSRGBBlitToBackbuffer(void* display);
}

// Hands the scripts one handle per display of the host's last list (zero where a display has no
// slot) through Display.RecreateDisplayList.
void OxlenUpdateScriptingDisplayListFromCache();
// The slots in use so far (0 to 8; never given back) and the count of the host's last list.
uint32_t GetDisplayDeviceSlotCount();
uint32_t GetReportedDisplayCount();
// Empties the cache as it is at load: for a new engine run in the same process.
void ClearDisplayListCache();
