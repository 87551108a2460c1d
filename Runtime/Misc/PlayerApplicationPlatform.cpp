#include "Runtime/Misc/PlayerApplicationPlatform.h"

#include "Runtime/Export/Application/ApplicationServices.h"

namespace
{
class PlayerApplicationPlatform final : public IApplicationPlatform
{
public:
    AsyncOperation* RequestUserAuthorization(int) override { return nullptr; }
    int GetAVCapturePermissionMultiple(int) override { return 0; }
    core::string GetAdvertisingIdentifier() override { return core::string(); }
    bool IsAdvertisingTrackingEnabled() override { return false; }
};

PlayerApplicationPlatform s_Platform;
} // namespace

void InstallPlayerApplicationPlatform()
{
    SetIApplicationPlatform(&s_Platform);
}

void RemovePlayerApplicationPlatform()
{
    SetIApplicationPlatform(nullptr);
}
