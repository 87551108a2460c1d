#pragma once
// The locatable camera of XR headsets. The implementation is installed by the construction of
// XRWindowsLocatableCamera and cleared by its destruction; XRWindowsLocatableCamera::Get reads the
// slot through GetIXRWindowsLocatableCamera. A null pointer means the feature is absent.
class IXRWindowsLocatableCamera
{
public:
    virtual ~IXRWindowsLocatableCamera() = 0;
};

inline IXRWindowsLocatableCamera::~IXRWindowsLocatableCamera() = default;

IXRWindowsLocatableCamera* GetIXRWindowsLocatableCamera();
void SetIXRWindowsLocatableCamera(IXRWindowsLocatableCamera* implementation);
