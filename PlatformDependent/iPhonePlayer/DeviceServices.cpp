#include "PlatformDependent/iPhonePlayer/DeviceServices.h"

#include <cstring>
#include <string>

#include "Platform/Apple/SharedApplication.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"

namespace
{
// The platform's system sound that vibrates the device.
constexpr uint32_t kSystemSoundVibrate = 4095;
} // namespace

namespace iphone
{
bool SupportsVibration()
{
    static const bool supported = []
    {
        const char* model = systeminfo::GetDeviceModel();
        return model != nullptr && strncmp(model, "iPhone", 6) == 0;
    }();
    return supported;
}
} // namespace iphone

void Vibrate()
{
    apple::PlaySystemSound(kSystemSoundVibrate);
}

bool IsIdleTimerEnabled()
{
    return !apple::IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    apple::SetIdleTimerDisabled(!enabled);
}

void OpenURL(const core::string& url)
{
    apple::OpenURL(std::string(url.c_str(), url.size()));
}
