#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class QualitySettingsTest : public CoreClassesTest
{
protected:
    // The stored form of a default manager: the active index, then the levels (one, unnamed).
    dynamic_array<uint8_t> DefaultBytes()
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*Make<QualitySettings>(), bytes, kNoTransferInstructionFlags, BuildTargetSelection());
        return bytes;
    }
    static void SetInt(dynamic_array<uint8_t>& bytes, size_t offset, int32_t value)
    {
        memcpy(bytes.data() + offset, &value, sizeof(value));
    }
    QualitySettings* ReadAndAwake(const dynamic_array<uint8_t>& bytes)
    {
        QualitySettings* settings = Make<QualitySettings>();
        ReadObjectFromVector(*settings, bytes, kNoTransferInstructionFlags);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }
};

TEST_F(QualitySettingsTest, AnIndexPastTheLevelsIsClampedToThem)
{
    dynamic_array<uint8_t> bytes = DefaultBytes();
    ASSERT_GE(bytes.size(), 8u);
    for (int32_t index : {7, -3})
    {
        SetInt(bytes, 0, index);
        const QualitySettings* settings = ReadAndAwake(bytes);
        EXPECT_EQ(settings->GetCurrentIndex(), 0) << index;
        EXPECT_EQ(settings->GetCurrent().vSyncCount, 0);
    }
}

TEST_F(QualitySettingsTest, DataWithoutLevelsKeepsOneLevel)
{
    dynamic_array<uint8_t> bytes = DefaultBytes();
    ASSERT_GE(bytes.size(), 8u);
    bytes.resize_uninitialized(8);
    SetInt(bytes, 0, 2);
    SetInt(bytes, 4, 0);
    const QualitySettings* settings = ReadAndAwake(bytes);
    EXPECT_EQ(settings->GetQualitySettings().size(), 1u);
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
}
} // namespace
