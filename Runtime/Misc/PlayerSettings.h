#pragma once
// PlayerSettings: the project-wide manager (context slot 0) of the player's identity and behaviour:
// the company and product names, the splash screen, whether the player keeps running while not
// focused, whether hardware statistics may be sent, and the cloud project. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlayerSettingsSplashScreen.h"

class PlayerSettings : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    // "companyName", "productName" (strings), the splash record's fields (aligned to 4),
    // "runInBackground", "submitAnalytics" (bools, aligned to 4), "cloudProjectId" (string).
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    // Every default but the identity strings, which stay.
    void Reset() override;
    void CheckConsistency() override;

    PlayerSettingsSplashScreen& GetSplashScreen() { return m_SplashScreen; }
    const PlayerSettingsSplashScreen& GetSplashScreen() const { return m_SplashScreen; }

    // The address the application was opened with; not stored.
    const core::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    void SetAbsoluteURL(const core::string& url) { m_AbsoluteURL = url; }

    core::string companyName;
    core::string productName;
    bool runInBackground = false;
    bool submitAnalytics = true;
    core::string cloudProjectId;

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
