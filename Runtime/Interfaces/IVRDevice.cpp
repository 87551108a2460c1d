#include "Runtime/Interfaces/IVRDevice.h"

namespace
{
// A sub-interface slot and whether a provider other than the device installed it.
template <typename Interface>
struct SubInterfaceSlot
{
    Interface* pointer = nullptr;
    bool explicitlyInstalled = false;

    // The device's own part fills the slot unless a provider holds it.
    void TakeFromDevice(IVRDevice* device)
    {
        if (!explicitlyInstalled)
            pointer = device; // null stays null through the conversion
    }
    void Install(Interface* provider)
    {
        pointer = provider;
        explicitlyInstalled = provider != nullptr;
    }
};

constinit IVRDevice* s_Device = nullptr;
constinit SubInterfaceSlot<IVRDeviceScripting> s_Scripting;
constinit SubInterfaceSlot<IVRDeviceSwapChain> s_SwapChain;
constinit SubInterfaceSlot<IVRDeviceSplashScreen> s_SplashScreen;
constinit SubInterfaceSlot<IVRDeviceScreenCapture> s_ScreenCapture;
} // namespace

IVRDevice* GetIVRDevice()
{
    return s_Device;
}

void SetIVRDevice(IVRDevice* device)
{
    s_Device = device;
    s_Scripting.TakeFromDevice(device);
    s_SwapChain.TakeFromDevice(device);
    s_SplashScreen.TakeFromDevice(device);
    s_ScreenCapture.TakeFromDevice(device);
}

IVRDeviceScripting* GetIVRDeviceScripting()
{
    return s_Scripting.pointer;
}

IVRDeviceSwapChain* GetIVRDeviceSwapChain()
{
    return s_SwapChain.pointer;
}

IVRDeviceSplashScreen* GetIVRDeviceSplashScreen()
{
    return s_SplashScreen.pointer;
}

IVRDeviceScreenCapture* GetIVRDeviceScreenCapture()
{
    return s_ScreenCapture.pointer;
}

void SetIVRDeviceScripting(IVRDeviceScripting* provider)
{
    s_Scripting.Install(provider);
}

void SetIVRDeviceSwapChain(IVRDeviceSwapChain* provider)
{
    s_SwapChain.Install(provider);
}

void SetIVRDeviceSplashScreen(IVRDeviceSplashScreen* provider)
{
    s_SplashScreen.Install(provider);
}

void SetIVRDeviceScreenCapture(IVRDeviceScreenCapture* provider)
{
    s_ScreenCapture.Install(provider);
}
