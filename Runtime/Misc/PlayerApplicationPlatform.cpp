#include "Runtime/Misc/PlayerApplicationPlatform.h"

#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/Input/InputManager.h"

namespace
{
class PlayerApplicationPlatform final : public IApplicationPlatform
{
public:
    void RequestUnload() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->RequestStop();
    }
    void RequestQuit(int32_t exitCode) override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->RequestQuit(exitCode);
    }
    void CancelQuit() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ClearStopAndQuit();
    }
    AsyncOperation* RequestUserAuthorization(int) override { return nullptr; }
    int GetAVCapturePermissionMultiple(int) override { return 0; }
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
