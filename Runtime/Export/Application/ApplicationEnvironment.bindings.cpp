#include "Runtime/Export/Application/ApplicationEnvironment.bindings.h"

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/InternetReachability.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
using namespace Marshalling;

ScriptingBackendNativeStringPtrOpaque* NewString(const core::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size())).GetBackendPointer();
}

// Empty while the player settings do not exist yet.
template <typename Field>
Field FromPlayerSettings(Field PlayerSettings::*field)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->*field : Field();
}

// The paths, the version and the platform are fixed at start-up: scripts may read them from any
// thread, so these calls run no main-thread guard.

// static string Application.dataPath { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropDataPath()
{
    return NewString(GetAppDataPath());
}

// static string Application.streamingAssetsPath { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropStreamingAssetsPath()
{
    return NewString(GetStreamingAssetsPath());
}

// static string Application.oxlenVersion { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropOxlenVersion()
{
    return NewString(core::string(Application_Bindings::GetOxlenVersion()));
}

int Application_Get_Custom_PropOxlenVersionVer()
{
    return Application_Bindings::GetOxlenVersionVer();
}

int Application_Get_Custom_PropOxlenVersionMaj()
{
    return Application_Bindings::GetOxlenVersionMaj();
}

int Application_Get_Custom_PropOxlenVersionMin()
{
    return Application_Bindings::GetOxlenVersionMin();
}

// static RuntimePlatform Application.platform { get; }
int Application_Get_Custom_PropPlatform()
{
    return systeminfo::GetRuntimePlatform();
}

// static string Application.persistentDataPath { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropPersistentDataPath()
{
    OXLEN_SCRIPTING_GUARD("get_persistentDataPath");
    return NewString(GetPersistentDataPathApplicationSpecific());
}

// static string Application.temporaryCachePath { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropTemporaryCachePath()
{
    OXLEN_SCRIPTING_GUARD("get_temporaryCachePath");
    return NewString(GetTemporaryCachePathApplicationSpecific());
}

// static string Application.buildGUID { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropBuildGUID()
{
    OXLEN_SCRIPTING_GUARD("get_buildGUID");
    return NewString(Application_Bindings::GetBuildGUID());
}

// static bool Application.isBatchMode { get; }
unsigned char Application_Get_Custom_PropIsBatchMode()
{
    OXLEN_SCRIPTING_GUARD("get_isBatchMode");
    return IsBatchmode();
}

// static bool Application.isTestRun { get; }
unsigned char Application_Get_Custom_PropIsTestRun()
{
    OXLEN_SCRIPTING_GUARD("get_isTestRun");
    return IsTestRun();
}

// static bool Application.isHumanControllingUs { get; }
unsigned char Application_Get_Custom_PropIsHumanControllingUs()
{
    OXLEN_SCRIPTING_GUARD("get_isHumanControllingUs");
    return IsHumanControllingUs();
}

// static bool Application.HasARGV(string name)
unsigned char Application_CUSTOM_HasARGV(ScriptingBackendNativeStringPtrOpaque* name_)
{
    OXLEN_SCRIPTING_GUARD("HasARGV");
    StringMarshaller name(name_);
    return HasARGV(name.GetString().c_str());
}

// static string Application.GetValueForARGV(string name)
ScriptingBackendNativeStringPtrOpaque* Application_CUSTOM_GetValueForARGV(ScriptingBackendNativeStringPtrOpaque* name_)
{
    OXLEN_SCRIPTING_GUARD("GetValueForARGV");
    StringMarshaller name(name_);
    return NewString(GetFirstValueForARGV(name.GetString().c_str()));
}

// static string Application.absoluteURL { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropAbsoluteURL()
{
    OXLEN_SCRIPTING_GUARD("get_absoluteURL");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return NewString(settings != nullptr ? settings->GetAbsoluteURL() : core::string());
}

// static string Application.productName { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropProductName()
{
    OXLEN_SCRIPTING_GUARD("get_productName");
    return NewString(FromPlayerSettings(&PlayerSettings::productName));
}

// static string Application.companyName { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropCompanyName()
{
    OXLEN_SCRIPTING_GUARD("get_companyName");
    return NewString(FromPlayerSettings(&PlayerSettings::companyName));
}

// static string Application.cloudProjectId { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropCloudProjectId()
{
    OXLEN_SCRIPTING_GUARD("get_cloudProjectId");
    return NewString(FromPlayerSettings(&PlayerSettings::cloudProjectId));
}

// static bool Application.submitAnalytics { get; }
unsigned char Application_Get_Custom_PropSubmitAnalytics()
{
    OXLEN_SCRIPTING_GUARD("get_submitAnalytics");
    return FromPlayerSettings(&PlayerSettings::submitAnalytics);
}

// static string Application.version { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropVersion()
{
    OXLEN_SCRIPTING_GUARD("get_version");
    return NewString(GetApplicationInfo().GetVersion());
}

// static string Application.installerName { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropInstallerName()
{
    OXLEN_SCRIPTING_GUARD("get_installerName");
    return NewString(GetApplicationInfo().GetInstallerName());
}

// static string Application.identifier { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropIdentifier()
{
    OXLEN_SCRIPTING_GUARD("get_identifier");
    return NewString(GetApplicationInfo().GetApplicationIdentifier());
}

// static ApplicationInstallMode Application.installMode { get; }
int Application_Get_Custom_PropInstallMode()
{
    OXLEN_SCRIPTING_GUARD("get_installMode");
    return GetApplicationInfo().GetInstallMode();
}

// static ApplicationSandboxType Application.sandboxType { get; }
int Application_Get_Custom_PropSandboxType()
{
    OXLEN_SCRIPTING_GUARD("get_sandboxType");
    return GetApplicationInfo().GetSandboxType();
}

// static SystemLanguage Application.systemLanguage { get; }
int Application_Get_Custom_PropSystemLanguage()
{
    OXLEN_SCRIPTING_GUARD("get_systemLanguage");
    return systeminfo::GetSystemLanguage();
}

// static NetworkReachability Application.internetReachability { get; }
int Application_Get_Custom_PropInternetReachability()
{
    OXLEN_SCRIPTING_GUARD("get_internetReachability");
    return GetInternetReachability();
}

// static void Application.OpenURL(string url)
void Application_CUSTOM_OpenURL(ScriptingBackendNativeStringPtrOpaque* url_)
{
    OXLEN_SCRIPTING_GUARD("OpenURL");
    StringMarshaller url(url_);
    OpenURL(url.GetString());
}

const InternalCallEntry kApplicationEnvironmentBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_streamingAssetsPath",
                        Application_Get_Custom_PropStreamingAssetsPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersion", Application_Get_Custom_PropOxlenVersion),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionVer", Application_Get_Custom_PropOxlenVersionVer),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionMaj", Application_Get_Custom_PropOxlenVersionMaj),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionMin", Application_Get_Custom_PropOxlenVersionMin),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_platform", Application_Get_Custom_PropPlatform),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_persistentDataPath",
                        Application_Get_Custom_PropPersistentDataPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_temporaryCachePath",
                        Application_Get_Custom_PropTemporaryCachePath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_buildGUID", Application_Get_Custom_PropBuildGUID),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isBatchMode", Application_Get_Custom_PropIsBatchMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isTestRun", Application_Get_Custom_PropIsTestRun),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isHumanControllingUs",
                        Application_Get_Custom_PropIsHumanControllingUs),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::HasARGV", Application_CUSTOM_HasARGV),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::GetValueForARGV", Application_CUSTOM_GetValueForARGV),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_productName", Application_Get_Custom_PropProductName),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_companyName", Application_Get_Custom_PropCompanyName),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_cloudProjectId", Application_Get_Custom_PropCloudProjectId),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_submitAnalytics", Application_Get_Custom_PropSubmitAnalytics),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_version", Application_Get_Custom_PropVersion),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_installerName", Application_Get_Custom_PropInstallerName),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_identifier", Application_Get_Custom_PropIdentifier),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_installMode", Application_Get_Custom_PropInstallMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_sandboxType", Application_Get_Custom_PropSandboxType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_systemLanguage", Application_Get_Custom_PropSystemLanguage),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_internetReachability",
                        Application_Get_Custom_PropInternetReachability),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::OpenURL", Application_CUSTOM_OpenURL),
};
} // namespace

namespace Application_Bindings
{
core::string GetBuildGUID()
{
    const char* guid = BootConfig::GetValue("build-guid", 0);
    return core::string(guid != nullptr ? guid : "00000000000000000000000000000000");
}

const char* GetOxlenVersion()
{
    return OxlenVersion::kCurrentVersionString;
}

int GetOxlenVersionVer()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMajor));
}

int GetOxlenVersionMaj()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMinor));
}

int GetOxlenVersionMin()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kRevision));
}
} // namespace Application_Bindings

InternalCallTable GetApplicationEnvironmentBindings()
{
    return MakeInternalCallTable(kApplicationEnvironmentBindings);
}
