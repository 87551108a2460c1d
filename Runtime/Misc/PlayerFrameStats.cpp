#include "Runtime/Misc/PlayerFrameStats.h"

#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
using profiling::ProfilerRecorder;

// The groups in the order of the record's time fields; the reserved field has none.
enum FrameStatsGroup
{
    kFixedBehaviourUpdateGroup,
    kPhysicsGroup,
    kBehaviourUpdateGroup,
    kSkinningGroup,
    kAnimationGroup,
    kRenderGroup,
    kGroupCount,
};

const char* const kFixedBehaviourUpdateMarkers[] = {"FixedBehaviourUpdate", nullptr};
const char* const kPhysicsMarkers[] = {"Physics.Simulate",        "Physics.UpdateCloth",    "Physics.Processing",
                                       "Physics.ProcessReports",  "Physics2D.DynamicUpdate", "Physics2D.FixedUpdate",
                                       "Physics2D.Simulate",      nullptr};
const char* const kBehaviourUpdateMarkers[] = {"BehaviourUpdate", nullptr};
const char* const kSkinningMarkers[] = {"MeshSkinning.Update", nullptr};
const char* const kAnimationMarkers[] = {"Animation.Update", "Animators.Update", nullptr};
const char* const kRenderMarkers[] = {"Render.Mesh", "Render.DrawVBO", "Render.OpaqueGeometry",
                                      "Render.TransparentGeometry", nullptr};
const char* const* const kGroupMarkers[kGroupCount] = {kFixedBehaviourUpdateMarkers, kPhysicsMarkers,
                                                       kBehaviourUpdateMarkers,      kSkinningMarkers,
                                                       kAnimationMarkers,            kRenderMarkers};

// One sample per frame, summed over the frame.
constexpr uint32_t kRecorderMode = ProfilerRecorder::kKeepAliveDuringDomainUnload | ProfilerRecorder::kWrapAround |
                                   ProfilerRecorder::kSumAllSamplesInFrame;
static_assert(kRecorderMode == 26);

struct DeprecatedFrameStatsRecorders
{
    explicit DeprecatedFrameStatsRecorders(const MemLabelId& label)
        : groups{dynamic_array<ProfilerRecorder*>(label), dynamic_array<ProfilerRecorder*>(label),
                 dynamic_array<ProfilerRecorder*>(label), dynamic_array<ProfilerRecorder*>(label),
                 dynamic_array<ProfilerRecorder*>(label), dynamic_array<ProfilerRecorder*>(label)}
    {
    }

    dynamic_array<ProfilerRecorder*> groups[kGroupCount];
    bool initialized = false;
    // The registry the recorders belong to: a new registry has none of them.
    uint32_t generation = 0;
};

RuntimeStatic<DeprecatedFrameStatsRecorders, true> s_Recorders(kMemProfilerId);
PlayerFrameStats s_FrameStats;

// Without the profiler's registry nothing can be recorded: a later call tries again. A registry made
// since the last call owns none of the recorders kept, which are gone with the old one.
void CreateRecorders(DeprecatedFrameStatsRecorders& recorders)
{
    for (int group = 0; group < kGroupCount; ++group)
        recorders.groups[group].clear();
    recorders.initialized = false;
    profiling::ProfilerManager* profiler = profiling::GetProfilerManagerPtr();
    if (profiler == nullptr)
        return;
    for (int group = 0; group < kGroupCount; ++group)
    {
        for (const char* const* name = kGroupMarkers[group]; *name != nullptr; ++name)
        {
            profiling::Marker* marker = profiler->GetMarker(*name);
            if (marker == nullptr)
                marker = profiler->GetOrCreateMarker(profiling::kProfilerCategoryOther, *name, 0);
            if (marker == nullptr)
                continue;
            ProfilerRecorder* recorder = profiler->GetOrCreateProfilerRecorder(marker, 1, kRecorderMode);
            if (recorder == nullptr)
                continue;
            recorder->Start();
            recorders.groups[group].push_back(recorder);
        }
    }
    recorders.initialized = true;
    recorders.generation = profiling::ProfilerManager::GetGeneration();
}

uint64_t SumOfLastValues(const dynamic_array<ProfilerRecorder*>& group)
{
    uint64_t sum = 0;
    for (ProfilerRecorder* recorder : group)
        sum += uint64_t(recorder->GetLast<int64_t>());
    return sum;
}
} // namespace

const PlayerFrameStats& GetFrameStats()
{
    DeprecatedFrameStatsRecorders& recorders = s_Recorders.Get();
    if (!recorders.initialized || profiling::GetProfilerManagerPtr() == nullptr ||
        recorders.generation != profiling::ProfilerManager::GetGeneration())
        CreateRecorders(recorders);

    s_FrameStats = {};
    const dynamic_array<ProfilerRecorder*>& fixed = recorders.groups[kFixedBehaviourUpdateGroup];
    if (!fixed.empty() && fixed[0]->GetCount() != 0)
        s_FrameStats.fixedUpdateCount = uint32_t(fixed[0]->GetSample(fixed[0]->GetCount() - 1).count);
    s_FrameStats.fixedBehaviourUpdateTime = SumOfLastValues(fixed);
    s_FrameStats.physicsTime = SumOfLastValues(recorders.groups[kPhysicsGroup]);
    s_FrameStats.behaviourUpdateTime += SumOfLastValues(recorders.groups[kBehaviourUpdateGroup]);
    s_FrameStats.skinningTime = SumOfLastValues(recorders.groups[kSkinningGroup]);
    s_FrameStats.animationTime = SumOfLastValues(recorders.groups[kAnimationGroup]);
    s_FrameStats.renderTime = SumOfLastValues(recorders.groups[kRenderGroup]);
    return s_FrameStats;
}
