#include "Platform/Host/PlayerCallouts.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Platform/Device/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"

namespace
{
constexpr bool kCalloutCalled = true;
constexpr bool kCalloutStoredOnly = false;

bool IsExpectedNeutral(const char* name);

// Once per call-out: a call-out polled every frame would flood the output.
void ReportUnexpectedCallout(std::atomic<bool>& reported, const char* name)
{
    if (!IsExpectedNeutral(name) && !reported.exchange(true, std::memory_order_relaxed))
        fprintf(stderr, "oxlen-player: unexpected call-out %s\n", name);
}

#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral)                                          \
    result Neutral##name parameters                                                                                    \
    {                                                                                                                  \
        static std::atomic<bool> s_Reported;                                                                           \
        ReportUnexpectedCallout(s_Reported, #name);                                                                    \
        return neutral;                                                                                                \
    }
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral)                                 \
    result NeutralLocationService##operation parameters                                                                \
    {                                                                                                                  \
        static std::atomic<bool> s_Reported;                                                                           \
        ReportUnexpectedCallout(s_Reported, "LocationService::" #operation);                                           \
        return neutral;                                                                                                \
    }
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"

// Call-outs whose neutral answer is this host's own: notifications it has nothing to do for,
// sensors it does not have, and features a desktop does not offer. Each name is checked against
// the neutral bodies, so that a name missing from the table does not compile.
#define OXLEN_EXPECTED_NEUTRAL(name) ((void)&Neutral##name, #name)
constexpr const char* kExpectedNeutralCallouts[] = {
    OXLEN_EXPECTED_NEUTRAL(OxlenCoreMotionStart),
    OXLEN_EXPECTED_NEUTRAL(OxlenCoreMotionStop),
    OXLEN_EXPECTED_NEUTRAL(OxlenUpdateAccelerometerData),
    OXLEN_EXPECTED_NEUTRAL(OxlenUpdateGyroData),
    OXLEN_EXPECTED_NEUTRAL(OxlenUpdateJoystickData),
    OXLEN_EXPECTED_NEUTRAL(OxlenRequestQuit),
    OXLEN_EXPECTED_NEUTRAL(OxlenCleanupTrampoline),
    OXLEN_EXPECTED_NEUTRAL(OxlenGfxInitedCallback),
    OXLEN_EXPECTED_NEUTRAL(OxlenPresentContextCallback),
    OXLEN_EXPECTED_NEUTRAL(OxlenFramerateChangeCallback),
    OXLEN_EXPECTED_NEUTRAL(OxlenStartFrameRendering),
    OXLEN_EXPECTED_NEUTRAL(DisplayManagerEndFrameRendering),
    OXLEN_EXPECTED_NEUTRAL(OxlenDestroyOxlenRenderSurfaces),
    OXLEN_EXPECTED_NEUTRAL(OxlenActivateScreenForRendering),
    OXLEN_EXPECTED_NEUTRAL(OxlenNotifyHideHomeButtonChange),
    OXLEN_EXPECTED_NEUTRAL(OxlenNotifyDeferSystemGesturesChange),
    OXLEN_EXPECTED_NEUTRAL(OxlenAdTrackingEnabled),
    OXLEN_EXPECTED_NEUTRAL(OxlenGetLowPowerModeEnabled),
    OXLEN_EXPECTED_NEUTRAL(OxlenGetIosAppOnMac),
    OXLEN_EXPECTED_NEUTRAL(OxlenDeviceIsStylusTouchSupported),
    OXLEN_EXPECTED_NEUTRAL(OxlenDeviceCanShowWideColor),
    OXLEN_EXPECTED_NEUTRAL(OxlenDeviceSupportsUpsideDown),
    OXLEN_EXPECTED_NEUTRAL(OxlenIsFullScreenPlaying),
};
#undef OXLEN_EXPECTED_NEUTRAL

bool IsExpectedNeutral(const char* name)
{
    for (const char* expected : kExpectedNeutralCallouts)
        if (strcmp(expected, name) == 0)
            return true;
    return false;
}

void InstallNeutralBodies(bool storedOnly)
{
#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral)                                          \
    if (storedOnly || kCallout##use)                                                                                   \
        Set##name##Body(&Neutral##name);
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral)                                 \
    if (storedOnly || kCallout##use)                                                                                   \
        SetLocationService##operation##Body(&NeutralLocationService##operation);
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
}

// The rendering API of this run.
int s_RenderingAPI = -1;

int SelectedRenderingAPI()
{
    return s_RenderingAPI;
}

// The simulated device runs iOS 17.0: every version the library asks about.
int RunsAtLeastThatVersion()
{
    return 1;
}

const char* SystemName()
{
    return "iOS";
}

const char* SystemVersion()
{
    return "17.0";
}

const char* DeviceUniqueIdentifier()
{
    return OxlenVendorIdentifier();
}

// All zeros: what a device answers when advertising tracking is refused.
const char* AdIdentifier()
{
    return "00000000-0000-0000-0000-000000000000";
}

int IsGyroAvailable()
{
    return OxlenDeviceHasGyroscope() ? 1 : 0;
}

// The processors and memory are the machine's: the engine sizes its threads and buffers by them.
int ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int PhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<int>(pages / (1024 * 1024 / pageSize)) : 0;
}

// Nothing here is backed up: excluding a file always succeeds.
int UpdateNoBackupFlag(const char*, int)
{
    return 1;
}

float DeviceDPI()
{
    return 96.0f;
}

// The host's displays, each answered from its own record; its address is its display handle.
// One by default: 1920x1080 at 60 Hz; scripts may change its rendering resolution.
struct PlayerDisplay
{
    int systemWidth;
    int systemHeight;
    int renderingWidth;
    int renderingHeight;
};
PlayerDisplay s_Displays[] = {{1920, 1080, 1920, 1080}};
constexpr int kDisplayCount = int(sizeof(s_Displays) / sizeof(s_Displays[0]));
float s_Brightness = 1.0f;

// Null for a handle that is none of this host's displays.
PlayerDisplay* FindDisplay(void* display)
{
    for (PlayerDisplay& record : s_Displays)
        if (&record == display)
            return &record;
    return nullptr;
}

int DisplayCount()
{
    return kDisplayCount;
}

int PrimaryDisplayIndex()
{
    return 0;
}

int DisplayActive(void* display)
{
    return FindDisplay(display) != nullptr ? 1 : 0;
}

int RefreshRate()
{
    return 60;
}

void WriteSize(int* width, int* height, int widthValue, int heightValue)
{
    if (width != nullptr)
        *width = widthValue;
    if (height != nullptr)
        *height = heightValue;
}

void DisplayRenderingResolution(void* display, int* width, int* height)
{
    const PlayerDisplay* record = FindDisplay(display);
    WriteSize(width, height, record != nullptr ? record->renderingWidth : 0,
              record != nullptr ? record->renderingHeight : 0);
}

void DisplaySystemResolution(void* display, int* width, int* height)
{
    const PlayerDisplay* record = FindDisplay(display);
    WriteSize(width, height, record != nullptr ? record->systemWidth : 0, record != nullptr ? record->systemHeight : 0);
}

void SetRenderingResolution(void* display, int width, int height)
{
    PlayerDisplay* record = FindDisplay(display);
    if (record != nullptr && width > 0 && height > 0)
    {
        record->renderingWidth = width;
        record->renderingHeight = height;
    }
}

// No render surfaces without a Metal device.
void DisplayRenderingBuffers(void*, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    if (color != nullptr)
        *color = nullptr;
    if (depth != nullptr)
        *depth = nullptr;
}

float GetBrightness()
{
    return s_Brightness;
}

void SetBrightness(float brightness)
{
    s_Brightness = brightness;
}
} // namespace

void InstallPlayerCallouts(const PlayerCalloutOptions& options)
{
    InstallNeutralBodies(options.storedOnly);
    s_RenderingAPI = options.renderingAPI;
    SetOxlenSelectedRenderingAPIBody(&SelectedRenderingAPI);
    SetOxleniOS91orNewerBody(&RunsAtLeastThatVersion);
    SetOxleniOS140orNewerBody(&RunsAtLeastThatVersion);

    SetOxlenDeviceUniqueIdentifierBody(&DeviceUniqueIdentifier);
    SetOxlenVendorIdentifierBody(&OxlenVendorIdentifier);
    SetOxlenAdIdentifierBody(&AdIdentifier);
    SetOxlenDeviceNameBody(&OxlenDeviceName);
    SetOxlenSystemNameBody(&SystemName);
    SetOxlenSystemVersionBody(&SystemVersion);
    SetOxlenDeviceModelBody(&OxlenDeviceModel);
    SetOxlenSystemLanguageBody(&OxlenPreferredLanguage);
    SetOxlenIsGyroAvailableBody(&IsGyroAvailable);
    SetOxlenDeviceCPUCountBody(&ProcessorCount);
    SetOxlenGetPhysicalMemoryBody(&PhysicalMemoryMB);
    SetOxlenDeviceDPIBody(&DeviceDPI);

    SetOxlenUpdateNoBackupFlagBody(&UpdateNoBackupFlag);

    SetOxlenDisplayManager_DisplayCountBody(&DisplayCount);
    SetOxlenDisplayManager_PrimaryDisplayIndexBody(&PrimaryDisplayIndex);
    SetOxlenDisplayManager_DisplayActiveBody(&DisplayActive);
    SetOxlenDisplayManager_DisplayRenderingResolutionBody(&DisplayRenderingResolution);
    SetOxlenDisplayManager_DisplaySystemResolutionBody(&DisplaySystemResolution);
    SetOxlenDisplayManager_SetRenderingResolutionBody(&SetRenderingResolution);
    SetOxlenDisplayManager_DisplayRenderingBuffersBody(&DisplayRenderingBuffers);
    SetOxlenMainScreenRefreshRateBody(&RefreshRate);
    SetOxlenGetBrightnessBody(&GetBrightness);
    SetOxlenSetBrightnessBody(&SetBrightness);
}

void ReportPlayerDisplays()
{
    void* handles[kDisplayCount];
    for (int i = 0; i < kDisplayCount; ++i)
        handles[i] = &s_Displays[i];
    OxlenUpdateDisplayListCache(handles, kDisplayCount);
}
