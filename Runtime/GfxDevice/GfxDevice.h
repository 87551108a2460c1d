#pragma once
// GfxDevice: the one interface rendering code talks to. This is the frame-level part of it that the
// player's frame rendering and presentation use: device state, frame begin and end, presentation
// and the sRGB, stereo and display targets. The main thread owns the device; the accessors below
// are written only at device creation and destruction, on the main thread.
#include <cstdint>

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererMetal = 16,
};

class GfxDevice
{
public:
    GfxDevice() = default;
    virtual ~GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // A lost device is not valid; HandleInvalidState answers whether it is usable again.
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    virtual void InvalidateState() { m_StateDirty = true; }

    // 0: a drawn frame is presented at the start of the next frame; 1: right after drawing.
    virtual int GetPresentMode() = 0;
    bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // `channelMask` -1 presents every shader channel.
    virtual void PresentFrame(int channelMask) = 0;
    virtual void FinishRendering() = 0;
    // Seconds on the GetTimeSinceStartup scale; a device without presentation time stamps answers
    // the current time.
    virtual double WaitForLastPresentationAndGetTimestamp();

    virtual void EndDynamicVBOFrame() {}
    virtual void SetInvertProjectionMatrix(bool invert) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    // 0 the left (or only) eye, 1 the right eye.
    virtual void SetStereoTarget(int eye) { m_StereoTarget = eye; }
    int GetStereoTarget() const { return m_StereoTarget; }
    virtual void SetDisplayTarget(int display) { m_DisplayTarget = display; }
    int GetDisplayTarget() const { return m_DisplayTarget; }

    virtual void BeginFrameStats() {}
    virtual void EndFrameStats() {}
    virtual void SynchronizeStats() {}

    // The API's own device object handed to native plug-ins; null for a device without one.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Let a thread other than the device's own use the real device for the duration of a plug-in
    // call. A device used from one thread only has nothing to hand over.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    // A script's or command buffer's marker for native plug-ins: runs the installed marker function
    // (the plug-ins' render markers) on the device that executes commands.
    void InsertCustomMarker(int eventId);
    // Bracket a plug-in's render-marker call: the device's cached state is not trusted after it.
    virtual void BeforePluginRender() {}
    virtual void AfterPluginRender() { InvalidateState(); }

    // The main thread's outstanding graphics jobs end at `syncPoint` (4 ends them whatever the
    // device's own point). Nothing renders through graphics jobs yet, so there is nothing to end.
    void EndGraphicsJobs(int syncPoint) {}

protected:
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_InsideFrame = false;
    bool m_StateDirty = true;
    int m_StereoTarget = 0;
    int m_DisplayTarget = 0;
};

// The device; a missing one is a fatal error ("Graphics device is null.").
GfxDevice& GetGfxDevice();
// The device or null, without a message.
GfxDevice* GetGfxDevicePtr();
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);
// What InsertCustomMarker runs; installed by the plug-in registry, which sits above the device.
// Null (the default) makes markers do nothing.
using GfxCustomMarkerFunction = void(int eventId);
void SetGfxCustomMarkerFunction(GfxCustomMarkerFunction* function);

// The device that executes commands; the one device while rendering is not threaded.
GfxDevice& GetRealGfxDevice();
// Whether the calling thread is the one that executes the device's commands (the main thread while
// rendering is not threaded).
bool IsRealGfxDeviceThread();

// Creates the device for the host's rendering choice and publishes it. Only the null device exists
// on this build, which is what batch mode selects. Returns the device.
GfxDevice* InitializeGfxDevice();
// Destroys the published device; nothing without one.
void DestroyGfxDevice();
