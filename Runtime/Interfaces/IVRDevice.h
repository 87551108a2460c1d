#pragma once
// The legacy VR device and its four sub-interfaces. A device implements all four, and installing it
// also installs its parts as the sub-interfaces, except those that a provider installed explicitly
// (the XR display subsystem replaces some). An explicit provider keeps its slot across device
// changes; clearing it leaves the slot null until the next SetIVRDevice. Main thread only.
class IVRDeviceScripting
{
public:
    virtual ~IVRDeviceScripting() = 0;
};

class IVRDeviceSwapChain
{
public:
    virtual ~IVRDeviceSwapChain() = 0;
};

class IVRDeviceSplashScreen
{
public:
    virtual ~IVRDeviceSplashScreen() = 0;
};

class IVRDeviceScreenCapture
{
public:
    virtual ~IVRDeviceScreenCapture() = 0;
};

class IVRDevice : public IVRDeviceScripting,
                  public IVRDeviceSwapChain,
                  public IVRDeviceSplashScreen,
                  public IVRDeviceScreenCapture
{
public:
    virtual ~IVRDevice() = 0;
};

inline IVRDeviceScripting::~IVRDeviceScripting() = default;
inline IVRDeviceSwapChain::~IVRDeviceSwapChain() = default;
inline IVRDeviceSplashScreen::~IVRDeviceSplashScreen() = default;
inline IVRDeviceScreenCapture::~IVRDeviceScreenCapture() = default;
inline IVRDevice::~IVRDevice() = default;

IVRDevice* GetIVRDevice();
// Stores the device, then the device's part for every sub-interface not installed explicitly (null
// parts for a null device).
void SetIVRDevice(IVRDevice* device);

IVRDeviceScripting* GetIVRDeviceScripting();
IVRDeviceSwapChain* GetIVRDeviceSwapChain();
IVRDeviceSplashScreen* GetIVRDeviceSplashScreen();
IVRDeviceScreenCapture* GetIVRDeviceScreenCapture();

// Each stores its provider; a non-null provider counts as installed explicitly, null does not.
void SetIVRDeviceScripting(IVRDeviceScripting* provider);
void SetIVRDeviceSwapChain(IVRDeviceSwapChain* provider);
void SetIVRDeviceSplashScreen(IVRDeviceSplashScreen* provider);
void SetIVRDeviceScreenCapture(IVRDeviceScreenCapture* provider);
