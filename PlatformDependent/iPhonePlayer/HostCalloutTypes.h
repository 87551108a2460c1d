#pragma once
// The types that cross the host boundary in the service call-outs (HostCallouts.def).
#include <cstdint>

struct objc_object;
struct RenderSurfaceBase;

// A platform object reference (a string, an array, a dictionary, a view), as the host's frameworks
// hand it over; the library keeps none beyond the call that answered it.
typedef struct objc_object* id;

// Called by the host once per camera while it enumerates them: the list being filled, the camera's
// name, whether it faces the user, whether it takes an auto-focus point, its kind and `count`
// (width, height) pairs of its resolutions.
typedef void (*OxlenVideoCaptureDeviceCallback)(void* list, const char* name, int isFrontFacing,
                                                int isAutoFocusPointSupported, int kind, const int* resolutions,
                                                int count);
// Called by the host when an on-demand resources request ends: null error for success.
typedef void (*OxlenOnDemandResourcesCallback)(void* userData, const char* error);

// The fallback-font list of a host without fonts: empty, still null-terminated.
const char* const* OxlenNoFontFallbacks();
