#pragma once
// VR device start-up as seen by the rest of the engine. The implementation is installed by the XR
// display subsystem's descriptor discovery and cleared at its clean-up; a null pointer means the
// feature is absent and callers skip the work.
class IVRDeviceInitialization
{
public:
    virtual ~IVRDeviceInitialization() = 0;
};

inline IVRDeviceInitialization::~IVRDeviceInitialization() = default;

IVRDeviceInitialization* GetIVRDeviceInitialization();
void SetIVRDeviceInitialization(IVRDeviceInitialization* implementation);
