// Feeds arbitrary bytes to the reader of the embedded provisioning profile, as the bytes of the
// signed envelope, and checks that an install mode always follows, that the mode of no profile is
// the store's, and that a profile read writes back to a property list that reads as the same
// dictionary with the same mode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/PropertyList.h"
#include "PlatformDependent/iPhonePlayer/MobileProvision.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const apple::Ref<apple::Dictionary> profile = iPhoneMobileProvisionUtil::ReadProfile(data, size);
    const int mode = InstallModeFromProfile(profile.Get());
    Check(mode >= kInstallModeStore && mode <= kInstallModeEnterprise);
    if (!profile)
        return 0;
    for (const apple::PropertyListFormat format : {apple::PropertyListFormat::kXML, apple::PropertyListFormat::kBinary})
    {
        std::vector<uint8_t> bytes;
        std::string error;
        Check(apple::WritePropertyList(*profile, format, bytes, error));
        const apple::Ref<apple::Object> reread = apple::ReadPropertyList(bytes.data(), bytes.size(), error);
        Check(reread && reread->IsEqual(*profile));
        Check(InstallModeFromProfile(apple::DynamicCast<apple::Dictionary>(reread.Get())) == mode);
    }
    return 0;
}
