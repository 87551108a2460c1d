#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/Hash128Transfer.h"
#include "Runtime/Serialize/OxlenGUIDTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(PlayerSettings, 129);

namespace
{
constexpr int kPlayerSettingsVersion = 25;

template <class TransferFunction>
void TransferSettingValue(TransferFunction& transfer, PPtr<Texture2D>& value, const char* name)
{
    transfer.TransferWithTypeString(value, name, "PPtr<Texture2D>");
}

template <class TransferFunction, class T>
void TransferSettingValue(TransferFunction& transfer, T& value, const char* name)
{
    transfer.Transfer(value, name);
}

// One row of PlayerSettings.def.
template <class TransferFunction, class T>
void TransferSetting(TransferFunction& transfer, T& value, const char* name, int flags)
{
    TransferSettingValue(transfer, value, name);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead> && std::is_same_v<T, bool>)
    {
        if ((flags & kPlayerSettingTrueWhenMissing) != 0 && !transfer.DidReadLastProperty())
            value = true;
        if ((flags & kPlayerSettingFalseWhenMissingUpToVersion19) != 0 && !transfer.DidReadLastProperty() &&
            transfer.IsVersionSmallerOrEqual(19))
            value = false;
    }
    if ((flags & kPlayerSettingAlign) != 0)
        transfer.Align();
}

// The stack-trace types applied on load: six entries, those missing 1, those beyond dropped.
void ResizeStackTraceTypes(dynamic_array<int32_t>& types)
{
    if (types.size() != size_t(PlayerSettings::kStackTraceTypeCount))
        types.resize_initialized(size_t(PlayerSettings::kStackTraceTypeCount), 1);
}
} // namespace

template <class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

#define OXLEN_PLAYER_SETTING(Type, member, storedName, value, flags)
#define OXLEN_PLAYER_SETTING_STRING(member, storedName, value, flags) , member(label)
#define OXLEN_PLAYER_SETTING_ARRAY(Type, member, storedName, flags)
#define OXLEN_PLAYER_SETTINGS_SPLASH_RECORD(flags)
PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
#include "Runtime/Misc/PlayerSettings.def"
      ,
      m_SplashScreen(this), m_AbsoluteURL(label)
{
}
#undef OXLEN_PLAYER_SETTING
#undef OXLEN_PLAYER_SETTING_STRING
#undef OXLEN_PLAYER_SETTING_ARRAY
#undef OXLEN_PLAYER_SETTINGS_SPLASH_RECORD

void PlayerSettings::InitializeClass()
{
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
    RegisterAllowNameConversion("PlayerSettings", "Override IPod Music", "muteOtherAudioSources");
    RegisterAllowNameConversion("PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath");
}

void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitDefaultCursors();
}

void PlayerSettings::Reset()
{
    Super::Reset();
#define OXLEN_PLAYER_SETTING(Type, member, storedName, value, flags)                                                   \
    if (((flags) & kPlayerSettingKeptByReset) == 0)                                                                    \
        member = value;
#define OXLEN_PLAYER_SETTING_STRING(member, storedName, value, flags)                                                  \
    if (((flags) & kPlayerSettingKeptByReset) == 0)                                                                    \
        member = value;
#define OXLEN_PLAYER_SETTING_ARRAY(Type, member, storedName, flags)
#define OXLEN_PLAYER_SETTINGS_SPLASH_RECORD(flags) m_SplashScreen.Reset();
#include "Runtime/Misc/PlayerSettings.def"
#undef OXLEN_PLAYER_SETTING
#undef OXLEN_PLAYER_SETTING_STRING
#undef OXLEN_PLAYER_SETTING_ARRAY
#undef OXLEN_PLAYER_SETTINGS_SPLASH_RECORD
    ResizeStackTraceTypes(m_StackTraceTypes);
    preloadedAssets.clear();
    qualitySettingsNames.clear();
    numberOfMipsStrippedPerMipmapLimitGroup.clear();
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    m_SpriteBatchVertexThreshold = std::max(m_SpriteBatchVertexThreshold, 300);
    targetPixelDensity = std::clamp(targetPixelDensity, 30, 1000);
    ResizeStackTraceTypes(m_StackTraceTypes);
    m_SplashScreen.CheckConsistency();
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, 100u);
    vulkanNumSwapchainBuffers = std::clamp(vulkanNumSwapchainBuffers, 2u, 3u);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only an object just read from a file installs its cursor: the modes of the loading paths.
    if ((mode & ~kDidLoadFromDisk) == 0 && (mode & kDidLoadFromDisk) != 0 && IsGfxDevice())
        InitDefaultCursors();
    const Object* current = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    if (current != nullptr && current != this)
        return;
    // Data read from a file is not put through the consistency check: it may hold fewer entries.
    ResizeStackTraceTypes(m_StackTraceTypes);
    for (int logType = 0; logType < kStackTraceTypeCount; ++logType)
        SetStackTraceLogType(LogType(logType), StackTraceLogType(m_StackTraceTypes[size_t(logType)]));
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kPlayerSettingsVersion);
#define OXLEN_PLAYER_SETTING(Type, member, storedName, value, flags) TransferSetting(transfer, member, storedName, flags);
#define OXLEN_PLAYER_SETTING_STRING(member, storedName, value, flags)                                                  \
    TransferSetting(transfer, member, storedName, flags);
#define OXLEN_PLAYER_SETTING_ARRAY(Type, member, storedName, flags) TransferSetting(transfer, member, storedName, flags);
#define OXLEN_PLAYER_SETTINGS_SPLASH_RECORD(flags)                                                                     \
    m_SplashScreen.Transfer(transfer);                                                                                 \
    if (((flags) & kPlayerSettingAlign) != 0)                                                                          \
        transfer.Align();
#include "Runtime/Misc/PlayerSettings.def"
#undef OXLEN_PLAYER_SETTING
#undef OXLEN_PLAYER_SETTING_STRING
#undef OXLEN_PLAYER_SETTING_ARRAY
#undef OXLEN_PLAYER_SETTINGS_SPLASH_RECORD
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0:
            return allowedAutorotateToPortrait;
        case 1:
            return allowedAutorotateToPortraitUpsideDown;
        case 2:
            return allowedAutorotateToLandscapeRight;
        case 3:
            return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

int32_t PlayerSettings::GetNumberOfMipsStripped(const core::string& group) const
{
    if (!group.empty())
    {
        const auto found = numberOfMipsStrippedPerMipmapLimitGroup.find(group);
        if (found != numberOfMipsStrippedPerMipmapLimitGroup.end())
            return found->second;
    }
    return numberOfMipsStripped;
}

void PlayerSettings::SetAbsoluteURL(const core::string& url)
{
    m_AbsoluteURL = url;
    if (GetMonoManagerPtr() != nullptr)
        Scripting::OxlenEngine::ApplicationProxy::InvokeDeepLinkActivated(core::string(url), nullptr);
}

void PlayerSettings::InitDefaultCursors()
{
    // A missing texture gives the cursors none, silently.
    Texture2D* texture = defaultCursor;
    Cursors::InitializeCursors(texture, cursorHotspot);
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

bool GetPlayerSettingsRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}
