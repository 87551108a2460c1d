#pragma once
// QualitySettings: the project-wide manager (context slot 11) of the quality levels and the index of
// the active one. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

class QualitySettings : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    // Version 5: "m_CurrentQuality" (int), then "m_QualitySettings" (vector of "QualitySetting"),
    // aligned to 4.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    // One quality level: "name" (string, aligned), then "vSyncCount" (int).
    struct QualitySetting
    {
        core::string name;
        int32_t vSyncCount = 0;

        static const char* GetTypeString() { return "QualitySetting"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // Keeps at least one level and the active index within the levels.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    const dynamic_array<QualitySetting>& GetQualitySettings() const { return m_QualitySettings; }

protected:
    ~QualitySettings() override = default;

private:
    int32_t m_CurrentQuality = 0;
    dynamic_array<QualitySetting> m_QualitySettings;
};

// Slot 11; the manager must exist.
QualitySettings& GetQualitySettings();
// Null before the managers are loaded.
QualitySettings* GetQualitySettingsPtr();
