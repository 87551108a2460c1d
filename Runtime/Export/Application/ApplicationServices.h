#pragma once
// What the application's internal calls need from the platform and input subsystems: the input
// manager's quit and unload requests and the camera/microphone authorization. The platform code installs an
// implementation when it starts and removes it when it stops; while none is installed the calls
// that need it raise the InvalidOperationException of Scripting::CreateUnavailableOperationException.
// Main thread.
#include <cstdint>

class AsyncOperation;

class IApplicationPlatform
{
public:
    virtual ~IApplicationPlatform() = 0;

    // Sets the input manager's unload-requested flag, as the host's unload request does; the player
    // loop acts on it at its next frame.
    virtual void RequestUnload() = 0;
    // Sets the leave and quit flags with the exit code; the host quits after the frame.
    virtual void RequestQuit(int32_t exitCode) = 0;
    // Clears both flags and the exit code.
    virtual void CancelQuit() = 0;
    // Starts the authorization request for the mode bits; the operation carries one reference for the
    // caller. Null when none could start.
    virtual AsyncOperation* RequestUserAuthorization(int mode) = 0;
    // The capture permission state of the modes; 1 when granted.
    virtual int GetAVCapturePermissionMultiple(int mode) = 0;
};

inline IApplicationPlatform::~IApplicationPlatform() = default;

// Null while the platform subsystem is absent.
IApplicationPlatform* GetIApplicationPlatform();
void SetIApplicationPlatform(IApplicationPlatform* platform);
