#pragma once
// PlayerSettings: the project-wide manager (context slot 0) of the settings the game's author chose
// for the built player: identity strings, default screen and orientation behaviour, frame-buffer and
// audio-session options, input handling, colour space, stack traces per log type, texture mip
// stripping, the splash screen, and the settings of other platforms, which are only carried. It is
// the first manager read and the last one destroyed. Readers take its fields directly. Main thread.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettingsSplashScreen.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OxlenGUID.h"

class Texture2D;

// How one field of PlayerSettings.def is stored.
enum PlayerSettingFlags : int
{
    // The stream is aligned to 4 bytes after the field.
    kPlayerSettingAlign = 1 << 0,
    // Reset leaves the field as it is.
    kPlayerSettingKeptByReset = 1 << 1,
    // A tolerant read of data of version 19 or older that lacks the field makes it false.
    kPlayerSettingFalseWhenMissingUpToVersion19 = 1 << 2,
    // A tolerant read of data that lacks the field makes it true.
    kPlayerSettingTrueWhenMissing = 1 << 3,
};

struct VRSettings
{
    bool enable360StereoCapture = false;

    static const char* GetTypeString() { return "VRSettings"; }
    // "enable360StereoCapture", aligned.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    // Version 25: the fields of PlayerSettings.def in their order.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<core::string, int32_t> MipsStrippedPerGroup;
    // One stack-trace type per log type 0 to 5.
    static constexpr int kStackTraceTypeCount = 6;

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    // The older names of renamed fields, for tolerant reads.
    static void InitializeClass();
    // Installs the default cursor when the settings are loaded already.
    static void PostInitializeClass();

    // Every default but the product's identity (GUID, AID, names, cloud and project ids).
    void Reset() override;
    // Clamps the fields with a range; data read from a file is used as stored.
    void CheckConsistency() override;
    // Installs the default cursor when just read from a file with a graphics device, and, unless
    // slot 0 holds another player settings object, the stack-trace type of every log type.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PlayerSettingsSplashScreen& GetSplashScreen() { return m_SplashScreen; }
    const PlayerSettingsSplashScreen& GetSplashScreen() const { return m_SplashScreen; }

    int32_t GetColorSpace() const { return m_ActiveColorSpace; }
    int32_t GetMinOpenGLESVersion() const { return playerMinOpenGLESVersion; }
    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left; any other value logs
    // an error and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    // The group's own count when the name is not empty and has one, else numberOfMipsStripped.
    int32_t GetNumberOfMipsStripped(const core::string& group) const;

    // The address the application was opened with; not stored. Scripts hear of it once the managed
    // runtime runs.
    const core::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    void SetAbsoluteURL(const core::string& url);
    // The default cursor texture and hot spot become the cursors' default.
    void InitDefaultCursors();

#define OXLEN_PLAYER_SETTING(Type, member, storedName, value, flags) Type member = value;
#define OXLEN_PLAYER_SETTING_STRING(member, storedName, value, flags) core::string member;
#define OXLEN_PLAYER_SETTING_ARRAY(Type, member, storedName, flags) Type member;
#define OXLEN_PLAYER_SETTINGS_SPLASH_RECORD(flags)
#include "Runtime/Misc/PlayerSettings.def"
#undef OXLEN_PLAYER_SETTING
#undef OXLEN_PLAYER_SETTING_STRING
#undef OXLEN_PLAYER_SETTING_ARRAY
#undef OXLEN_PLAYER_SETTINGS_SPLASH_RECORD

protected:
    ~PlayerSettings() override = default;

private:
    PlayerSettingsSplashScreen m_SplashScreen;
    core::string m_AbsoluteURL;
};

// Slot 0; the manager must exist.
PlayerSettings& GetPlayerSettings();
// Null before the managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();
// False while the player settings do not exist yet.
bool GetPlayerSettingsRunInBackground();
