// Feeds arbitrary bytes to the readers of the settings managers of "globalgamemanagers": the
// player settings, the quality settings, the time manager and the resources table. The first byte
// picks the manager (bits 0-1) and the reader (bit 2: the type-tree-driven reader against the
// class's own tree, else the streamed reader); the second the block size of the source (1 to 256);
// the rest is the stream. No count in the data is trusted: the strings, levels, table rows, the
// player settings' lists and maps and the splash logos hold no more entries than the largest stream
// read so far has bytes; once awoken the player settings hold six stack-trace types, the quality
// settings have an active level within their levels, and the time manager a fixed step and a time
// scale the FixedUpdate phase can step with.
// The build settings are left out: data older than the oldest version they accept ends the process
// by design.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;
constexpr int kManagerCount = 4;

struct SettingsObjects
{
    SettingsObjects()
    {
        managers[0] = Produce<PlayerSettings>();
        managers[1] = Produce<QualitySettings>();
        managers[2] = Produce<TimeManager>();
        managers[3] = Produce<ResourceManager>();
        for (int i = 0; i < kManagerCount; ++i)
        {
            trees[i] = new TypeTree(kMemTypeTree);
            GenerateTypeTreeTransfer transfer(*trees[i], kNoTransferInstructionFlags, managers[i], 0);
            managers[i]->VirtualRedirectTransfer(transfer);
        }
    }

    template <typename T>
    static T* Produce()
    {
        Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
        Check(object != nullptr);
        return static_cast<T*>(object);
    }

    void CheckFits(size_t streamSize) const
    {
        const PlayerSettings& player = *static_cast<PlayerSettings*>(managers[0]);
        Check(player.companyName.size() + player.productName.size() + player.cloudProjectId.size() +
                  player.macAppStoreCategory.size() + player.bundleVersion.size() + player.projectName.size() +
                  player.organizationId.size() <=
              streamSize);
        Check(player.GetSplashScreen().m_SplashScreenLogos.size() <= streamSize);
        Check(player.m_StackTraceTypes.size() == size_t(PlayerSettings::kStackTraceTypeCount));
        Check(player.numberOfMipsStrippedPerMipmapLimitGroup.size() + player.preloadedAssets.size() +
                  player.m_ColorGamuts.size() + player.qualitySettingsNames.size() <=
              streamSize);
        const QualitySettings& quality = *static_cast<QualitySettings*>(managers[1]);
        Check(quality.GetQualitySettings().size() <= std::max<size_t>(streamSize, 1));
        Check(quality.GetCurrentIndex() >= 0 && size_t(quality.GetCurrentIndex()) < quality.GetQualitySettings().size());
        // Steps the FixedUpdate phase can finish: a step within its range and a finite scale.
        const TimeManager& time = *static_cast<TimeManager*>(managers[2]);
        Check(time.GetFixedDeltaTime() >= 0.0001f && time.GetFixedDeltaTime() <= 10.0f);
        Check(time.GetMaximumDeltaTime() >= time.GetFixedDeltaTime());
        Check(time.GetMaximumParticleDeltaTime() >= time.GetFixedDeltaTime());
        Check(std::isfinite(time.GetTimeScale()) && time.GetTimeScale() >= 0.0f);
        ResourceManager& resources = *static_cast<ResourceManager*>(managers[3]);
        size_t rows = 0;
        for (auto range = resources.GetAll(); range.first != range.second; ++range.first)
            ++rows;
        Check(rows <= streamSize);
    }

    Object* managers[kManagerCount] = {};
    TypeTree* trees[kManagerCount] = {};
};

fuzzing::ReadObjects* s_Registries = nullptr;
SettingsObjects* s_Objects = nullptr;
size_t s_LargestStream = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_Registries = new fuzzing::ReadObjects();
    s_Objects = new SettingsObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const int index = data[0] & 3;
    const bool tolerant = (data[0] & 4) != 0;
    const size_t blockSize = size_t(data[1]) + 1;
    const size_t streamSize = size - kHeaderSize;
    fuzzing::StreamBlocks blocks(data + kHeaderSize, streamSize, blockSize);
    Object& object = *s_Objects->managers[index];

    if (tolerant)
    {
        SafeBinaryRead transfer;
        CachedReader& reader = transfer.Init(s_Objects->trees[index]->Root(), 0, int64_t(streamSize),
                                             kNoTransferInstructionFlags, nullptr);
        reader.InitRead(blocks.Source(), 0, streamSize);
        object.VirtualRedirectTransfer(transfer);
        reader.End();
    }
    else
    {
        StreamedBinaryRead transfer;
        CachedReader& reader = transfer.GetCachedReader();
        reader.InitRead(blocks.Source(), 0, streamSize);
        object.VirtualRedirectTransfer(transfer);
        const size_t end = reader.End();
        Check(end <= streamSize + 3);
        Check(end <= streamSize || reader.IsOutOfBounds());
    }
    object.AwakeFromLoad(kDidLoadFromDisk);
    s_LargestStream = std::max(s_LargestStream, streamSize);
    s_Objects->CheckFits(s_LargestStream);
    return 0;
}
