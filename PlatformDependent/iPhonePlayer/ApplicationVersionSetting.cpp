#include "PlatformDependent/iPhonePlayer/ApplicationVersionSetting.h"

#include "Runtime/Misc/PlayerSettings.h"

core::string GetApplicationVersionSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->bundleVersion : core::string();
}
