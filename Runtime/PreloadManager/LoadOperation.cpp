#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
profiling::Marker s_PerformMarker(profiling::kProfilerCategoryLoading, "Loading.Perform [Preloading assets]", 0);

// Reading ends at this share of the progress; integration takes the rest.
constexpr float kReadProgress = 0.9f;
} // namespace

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_PreloadList(label), m_DebugName(label)
{
}

void LoadOperation::Perform()
{
    ProfilerMarkerScope sample(s_PerformMarker);
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress(&m_Progress, kReadProgress, float(m_PreloadList.size()));
    progress.AddCallback(&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &m_AwakeQueue);
    manager.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), progress, !m_KeepListOrder,
                                PersistentManager::kLockFlagNone);
    // What the callback left (objects that depend on others) goes in awake order.
    manager.ExtractTimeSliceAwakeFromLoadQueue(m_AwakeQueue, PersistentManager::kLockFlagNone);
    m_PreloadList.clear_dealloc();
    m_Progress = 1.0f;
}
