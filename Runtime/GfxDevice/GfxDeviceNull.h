#pragma once
// GfxDeviceNull: the device that does no graphics work, created in batch mode. It accepts every
// command and drops it; it presents at the start of the next frame (present mode 0) and presents
// nothing.
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceNull final : public GfxDevice
{
public:
    GfxDeviceNull();

    int GetPresentMode() override { return 0; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int channelMask) override {}
    void FinishRendering() override {}
    void SetInvertProjectionMatrix(bool invert) override {}
    void SetSRGBWrite(bool enable) override {}
    bool GetSRGBWrite() override { return false; }
};

// Logs the device's capability report and creates the device under the graphics-device label.
// Never fails.
GfxDevice* CreateNullGfxDevice();
