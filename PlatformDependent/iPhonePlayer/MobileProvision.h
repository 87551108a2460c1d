#pragma once
// The provisioning profile embedded in the application bundle ("embedded.mobileprovision"): a
// signed envelope around a property list that says how the application was provisioned. The
// envelope is not verified; the list is cut out of its bytes and read. Any thread.
#include <cstddef>
#include <cstdint>

#include "Platform/Apple/AppleObject.h"

namespace apple
{
class Bundle;
class Dictionary;
} // namespace apple

namespace iPhoneMobileProvisionUtil
{
// Profiles are a few kilobytes; a larger file is no profile.
constexpr size_t kMaxProfileSize = 1u << 20;

// The dictionary of the property list from the first "<plist" up to the first "</plist>" after it;
// null when either is missing (a truncated profile) or the list does not read as a dictionary.
apple::Ref<apple::Dictionary> ReadProfile(const uint8_t* bytes, size_t size);
// Null without a profile in the bundle; a profile that cannot be read is logged.
apple::Ref<apple::Dictionary> ReadEmbeddedProfile(const apple::Bundle& bundle);
} // namespace iPhoneMobileProvisionUtil

// The install modes: 1 store, 2 developer build, 3 ad hoc, 4 enterprise.
enum InstallMode
{
    kInstallModeUndetermined = 0,
    kInstallModeStore = 1,
    kInstallModeDeveloperBuild = 2,
    kInstallModeAdhoc = 3,
    kInstallModeEnterprise = 4,
};

// Store without a profile; enterprise for a profile of all devices; for one that lists devices,
// developer when its entitlements allow a debugger to attach, else ad hoc.
int InstallModeFromProfile(const apple::Dictionary* profile);
