#pragma once
// PlayerSettings: the project-wide manager (context slot 0) of the player's identity and behaviour:
// the company and product names and whether the player keeps running while not focused. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/String.h"

class PlayerSettings : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    // "companyName", "productName" (strings), then "runInBackground" (bool), aligned to 4.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    core::string companyName;
    core::string productName;
    bool runInBackground = false;

protected:
    ~PlayerSettings() override = default;
};

// Slot 0; the manager must exist.
PlayerSettings& GetPlayerSettings();
// Null before the managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();
// False while the player settings do not exist yet.
bool GetPlayerSettingsRunInBackground();
