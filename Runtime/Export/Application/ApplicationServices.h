#pragma once
// What the application's internal calls need from the platform subsystem: the camera and
// microphone authorization and the advertising identifier. The platform code installs an implementation when it starts and removes
// it when it stops; while none is installed the calls that need it raise the
// InvalidOperationException of Scripting::CreateUnavailableOperationException. Main thread.
#include "Runtime/Core/Containers/String.h"

class AsyncOperation;

class IApplicationPlatform
{
public:
    virtual ~IApplicationPlatform() = 0;

    // Starts the authorization request for the mode bits; the operation carries one reference for the
    // caller. Null when none could start.
    virtual AsyncOperation* RequestUserAuthorization(int mode) = 0;
    // The capture permission state of the modes; 1 when granted.
    virtual int GetAVCapturePermissionMultiple(int mode) = 0;
    // The host's advertising identifier, empty when it has none, and whether ad tracking is on.
    virtual core::string GetAdvertisingIdentifier() = 0;
    virtual bool IsAdvertisingTrackingEnabled() = 0;
};

inline IApplicationPlatform::~IApplicationPlatform() = default;

// Null while the platform subsystem is absent.
IApplicationPlatform* GetIApplicationPlatform();
void SetIApplicationPlatform(IApplicationPlatform* platform);
