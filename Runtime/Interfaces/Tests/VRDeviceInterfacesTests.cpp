#include <gtest/gtest.h>

#include "Runtime/Interfaces/IVRDevice.h"

namespace
{
struct Device : IVRDevice
{
};

struct SwapChain : IVRDeviceSwapChain
{
};

struct ScreenCapture : IVRDeviceScreenCapture
{
};

// Leaves every VR slot empty and no provider explicit, whatever the test did.
class VRDeviceInterfacesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetIVRDeviceScripting(nullptr);
        SetIVRDeviceSwapChain(nullptr);
        SetIVRDeviceSplashScreen(nullptr);
        SetIVRDeviceScreenCapture(nullptr);
        SetIVRDevice(nullptr);
        ExpectAllNull();
    }

    static void ExpectAllNull()
    {
        EXPECT_EQ(GetIVRDevice(), nullptr);
        EXPECT_EQ(GetIVRDeviceScripting(), nullptr);
        EXPECT_EQ(GetIVRDeviceSwapChain(), nullptr);
        EXPECT_EQ(GetIVRDeviceSplashScreen(), nullptr);
        EXPECT_EQ(GetIVRDeviceScreenCapture(), nullptr);
    }
};

TEST_F(VRDeviceInterfacesTest, DeviceProvidesAllFourSubInterfaces)
{
    ExpectAllNull();
    Device device;
    SetIVRDevice(&device);
    EXPECT_EQ(GetIVRDevice(), &device);
    // The parts sit at different addresses inside the device: each slot holds the converted pointer.
    EXPECT_EQ(GetIVRDeviceScripting(), static_cast<IVRDeviceScripting*>(&device));
    EXPECT_EQ(GetIVRDeviceSwapChain(), static_cast<IVRDeviceSwapChain*>(&device));
    EXPECT_EQ(GetIVRDeviceSplashScreen(), static_cast<IVRDeviceSplashScreen*>(&device));
    EXPECT_EQ(GetIVRDeviceScreenCapture(), static_cast<IVRDeviceScreenCapture*>(&device));

    SetIVRDevice(nullptr);
    ExpectAllNull();
}

TEST_F(VRDeviceInterfacesTest, ExplicitProviderSurvivesDeviceChanges)
{
    Device first;
    Device second;
    SwapChain swapChain;
    SetIVRDevice(&first);
    SetIVRDeviceSwapChain(&swapChain);
    EXPECT_EQ(GetIVRDeviceSwapChain(), &swapChain);

    SetIVRDevice(&second);
    EXPECT_EQ(GetIVRDeviceSwapChain(), &swapChain);
    EXPECT_EQ(GetIVRDeviceScripting(), static_cast<IVRDeviceScripting*>(&second));

    SetIVRDevice(nullptr);
    EXPECT_EQ(GetIVRDeviceSwapChain(), &swapChain);
    EXPECT_EQ(GetIVRDeviceScripting(), nullptr);
    EXPECT_EQ(GetIVRDeviceSplashScreen(), nullptr);
    EXPECT_EQ(GetIVRDeviceScreenCapture(), nullptr);
}

TEST_F(VRDeviceInterfacesTest, ClearedProviderWaitsForTheNextDevice)
{
    Device device;
    ScreenCapture capture;
    SetIVRDevice(&device);
    SetIVRDeviceScreenCapture(&capture);
    SetIVRDeviceScreenCapture(nullptr);
    EXPECT_EQ(GetIVRDeviceScreenCapture(), nullptr) << "the device's own part is not restored by clearing";
    EXPECT_EQ(GetIVRDeviceScripting(), static_cast<IVRDeviceScripting*>(&device));

    SetIVRDevice(&device);
    EXPECT_EQ(GetIVRDeviceScreenCapture(), static_cast<IVRDeviceScreenCapture*>(&device));
}

TEST_F(VRDeviceInterfacesTest, ProviderInstalledBeforeTheDeviceIsKept)
{
    SwapChain swapChain;
    SetIVRDeviceSwapChain(&swapChain);
    EXPECT_EQ(GetIVRDeviceSwapChain(), &swapChain);
    EXPECT_EQ(GetIVRDevice(), nullptr);

    Device device;
    SetIVRDevice(&device);
    EXPECT_EQ(GetIVRDeviceSwapChain(), &swapChain);
    EXPECT_EQ(GetIVRDeviceSplashScreen(), static_cast<IVRDeviceSplashScreen*>(&device));
}
} // namespace
