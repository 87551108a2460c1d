#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(PlayerSettings, 129);

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), companyName(label), productName(label), cloudProjectId(label),
      m_SplashScreen(this), m_AbsoluteURL(label)
{
}

void PlayerSettings::Reset()
{
    Super::Reset();
    runInBackground = false;
    submitAnalytics = true;
    m_SplashScreen.Reset();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_SplashScreen.CheckConsistency();
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    m_SplashScreen.Transfer(transfer);
    transfer.Align();
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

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
