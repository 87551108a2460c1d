#pragma once
// What the running application knows of itself: its bundle identifier, build number and version,
// how it was installed and whether it runs sandboxed. Values come from a bundle (the main bundle
// for the global object) and are computed on first request; an empty string counts as not yet
// computed, so it is looked up again next time. The install mode is computed once, safely from any
// thread; the rest is meant for the main thread.
#include <mutex>

#include "Platform/Apple/AppleObject.h"
#include "Runtime/Core/Containers/String.h"

namespace apple
{
class Bundle;
}

// The sandbox types: 1 not sandboxed, 2 sandboxed.
enum SandboxType
{
    kSandboxTypeUnknown = 0,
    kSandboxTypeNotSandboxed = 1,
    kSandboxTypeSandboxed = 2,
};

class ApplicationInfo
{
public:
    // The version used when the bundle gives none; the player settings' bundle version for the
    // global object.
    using VersionSetting = core::string (*)();

    // Without a bundle: the main bundle at each first request.
    explicit ApplicationInfo(VersionSetting versionSetting = nullptr);
    explicit ApplicationInfo(apple::Ref<apple::Bundle> bundle, VersionSetting versionSetting = nullptr);
    ~ApplicationInfo();
    ApplicationInfo(const ApplicationInfo&) = delete;
    ApplicationInfo& operator=(const ApplicationInfo&) = delete;

    // "" when the bundle has none.
    core::string GetApplicationIdentifier();
    // "CFBundleVersion"; "" when missing.
    core::string GetApplicationBuildNumber();
    // "CFBundleShortVersionString", else "CFBundleVersion", else the version setting.
    core::string GetVersion();
    // "Apple Store" for a store install, else "".
    core::string GetInstallerName();
    int GetInstallMode();
    int GetSandboxType();

private:
    apple::Ref<apple::Bundle> GetBundle() const;
    core::string InfoString(const char* key) const;

    const apple::Ref<apple::Bundle> m_Bundle;
    const VersionSetting m_VersionSetting;
    core::string m_ApplicationIdentifier;
    core::string m_BuildNumber;
    core::string m_Version;
    core::string m_InstallerName;
    std::once_flag m_InstallModeOnce;
    int m_InstallMode = 0;
    int m_SandboxType = 0;
};

ApplicationInfo& GetApplicationInfo();

// 1 when one of the traces that a system modified to run software outside the platform's sandbox
// leaves is found under `root` ("" for the system itself), else 2.
int ProbeSandboxType(const char* root);
