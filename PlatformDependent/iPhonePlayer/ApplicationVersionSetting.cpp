#include "PlatformDependent/iPhonePlayer/ApplicationVersionSetting.h"

#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The player settings gain their bundle version with the complete settings record; until then
// there is no setting to fall back to.
template <typename Settings>
core::string BundleVersionOf(const Settings& settings)
{
    if constexpr (requires { settings.bundleVersion; })
        return core::string(settings.bundleVersion);
    else
        return core::string();
}
} // namespace

core::string GetApplicationVersionSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? BundleVersionOf(*settings) : core::string();
}
