#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include <string>

#include <sys/stat.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/Bundle.h"
#include "PlatformDependent/iPhonePlayer/ApplicationVersionSetting.h"
#include "PlatformDependent/iPhonePlayer/MobileProvision.h"
#include "PlatformDependent/iPhonePlayer/PlatformStrings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The global object reads the version setting of the loaded player settings.
struct GlobalApplicationInfo : ApplicationInfo
{
    GlobalApplicationInfo() : ApplicationInfo(&GetApplicationVersionSetting) {}
};

RuntimeStatic<GlobalApplicationInfo> s_ApplicationInfo(kMemManagerId);

// Left by the package managers and hooking libraries of such systems.
const char* const kUnsandboxedTraces[] = {
    "/Applications/Cydia.app",
    "/Library/MobileSubstrate/MobileSubstrate.dylib",
    "/private/var/lib/apt",
    "/var/jb",
};
} // namespace

ApplicationInfo::ApplicationInfo(VersionSetting versionSetting) : m_VersionSetting(versionSetting) {}

ApplicationInfo::ApplicationInfo(apple::Ref<apple::Bundle> bundle, VersionSetting versionSetting)
    : m_Bundle(std::move(bundle)), m_VersionSetting(versionSetting)
{
}

ApplicationInfo::~ApplicationInfo() = default;

apple::Ref<apple::Bundle> ApplicationInfo::GetBundle() const
{
    return m_Bundle ? m_Bundle : apple::Bundle::GetMain();
}

core::string ApplicationInfo::InfoString(const char* key) const
{
    const apple::Ref<apple::Bundle> bundle = GetBundle();
    return MakeString(apple::DynamicCast<apple::String>(bundle->GetObjectForInfoDictionaryKey(key)));
}

core::string ApplicationInfo::GetApplicationIdentifier()
{
    if (m_ApplicationIdentifier.empty())
        m_ApplicationIdentifier = MakeString(GetBundle()->GetBundleIdentifier());
    return m_ApplicationIdentifier;
}

core::string ApplicationInfo::GetApplicationBuildNumber()
{
    if (m_BuildNumber.empty())
        m_BuildNumber = InfoString("CFBundleVersion");
    return m_BuildNumber;
}

core::string ApplicationInfo::GetVersion()
{
    if (m_Version.empty())
    {
        m_Version = InfoString("CFBundleShortVersionString");
        if (m_Version.empty())
            m_Version = InfoString("CFBundleVersion");
        if (m_Version.empty() && m_VersionSetting != nullptr)
            m_Version = m_VersionSetting();
    }
    return m_Version;
}

core::string ApplicationInfo::GetInstallerName()
{
    if (m_InstallerName.empty())
        m_InstallerName = core::string(GetInstallMode() == kInstallModeStore ? "Apple Store" : "");
    return m_InstallerName;
}

int ApplicationInfo::GetInstallMode()
{
    std::call_once(m_InstallModeOnce,
                   [this]
                   {
                       const apple::Ref<apple::Dictionary> profile =
                           iPhoneMobileProvisionUtil::ReadEmbeddedProfile(*GetBundle());
                       m_InstallMode = InstallModeFromProfile(profile.Get());
                   });
    return m_InstallMode;
}

int ApplicationInfo::GetSandboxType()
{
    if (m_SandboxType == kSandboxTypeUnknown)
        m_SandboxType = ProbeSandboxType("");
    return m_SandboxType;
}

ApplicationInfo& GetApplicationInfo()
{
    return *s_ApplicationInfo;
}

int ProbeSandboxType(const char* root)
{
    for (const char* trace : kUnsandboxedTraces)
    {
        struct stat info;
        if (lstat((std::string(root != nullptr ? root : "") + trace).c_str(), &info) == 0)
            return kSandboxTypeNotSandboxed;
    }
    return kSandboxTypeSandboxed;
}
