#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(QualitySettings, 47);

template <class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label)
{
    m_QualitySettings.resize_initialized(1);
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Align();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Data without levels or with an index past them would be read out of bounds.
    if (m_QualitySettings.empty())
        m_QualitySettings.resize_initialized(1);
    m_CurrentQuality = std::clamp<int32_t>(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}
