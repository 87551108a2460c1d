#include "PlatformDependent/iPhonePlayer/MobileProvision.h"

#include <cstring>
#include <string>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"
#include "Platform/Apple/PropertyList.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr char kPlistStart[] = "<plist";
constexpr char kPlistEnd[] = "</plist>";

const uint8_t* Find(const uint8_t* begin, const uint8_t* end, const char* text)
{
    const size_t length = strlen(text);
    if (size_t(end - begin) < length)
        return nullptr;
    return static_cast<const uint8_t*>(memmem(begin, size_t(end - begin), text, length));
}

bool IsTrue(const apple::Object* value)
{
    const apple::Number* number = apple::DynamicCast<apple::Number>(value);
    return number != nullptr && number->GetBoolValue();
}
} // namespace

namespace iPhoneMobileProvisionUtil
{
apple::Ref<apple::Dictionary> ReadProfile(const uint8_t* bytes, size_t size)
{
    // The envelope is read as ISO Latin-1 text, in which every byte is one character: scanning the
    // bytes finds the same markers and gives back the same bytes.
    if (bytes == nullptr || size > kMaxProfileSize)
        return nullptr;
    const uint8_t* end = bytes + size;
    const uint8_t* start = Find(bytes, end, kPlistStart);
    const uint8_t* stop = start != nullptr ? Find(start, end, kPlistEnd) : nullptr;
    if (stop == nullptr)
        return nullptr;
    std::string error;
    const size_t length = size_t(stop - start) + strlen(kPlistEnd);
    apple::Ref<apple::Object> list = apple::ReadPropertyList(start, length, error);
    return apple::Ref<apple::Dictionary>(apple::DynamicCast<apple::Dictionary>(list.Get()));
}

apple::Ref<apple::Dictionary> ReadEmbeddedProfile(const apple::Bundle& bundle)
{
    const std::string path = bundle.GetPathForResource("embedded", "mobileprovision");
    if (path.empty())
        return nullptr;
    const int64_t size = apple::FileManager::GetDefault().GetFileSize(path.c_str());
    apple::Ref<apple::Data> data =
        size >= 0 && uint64_t(size) <= kMaxProfileSize ? apple::Data::FromFile(path.c_str()) : nullptr;
    apple::Ref<apple::Dictionary> profile = data ? ReadProfile(data->GetBytes(), data->GetSize()) : nullptr;
    if (!profile)
        ErrorStringMsg("The provisioning profile %s cannot be read; the application counts as installed from the store",
                       path.c_str());
    return profile;
}
} // namespace iPhoneMobileProvisionUtil

int InstallModeFromProfile(const apple::Dictionary* profile)
{
    if (profile == nullptr)
        return kInstallModeStore;
    if (IsTrue(profile->Get("ProvisionsAllDevices")))
        return kInstallModeEnterprise;
    const apple::Array* devices = profile->GetAs<apple::Array>("ProvisionedDevices");
    if (devices == nullptr || devices->GetCount() == 0)
        return kInstallModeStore;
    const apple::Dictionary* entitlements = profile->GetAs<apple::Dictionary>("Entitlements");
    const bool debuggable = entitlements != nullptr && IsTrue(entitlements->Get("get-task-allow"));
    return debuggable ? kInstallModeDeveloperBuild : kInstallModeAdhoc;
}
