#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_BehaviourUpdateMarker(profiling::kProfilerCategoryPlayerLoop, "BehaviourUpdate", 0);
profiling::Marker s_FixedBehaviourUpdateMarker(profiling::kProfilerCategoryPlayerLoop, "FixedBehaviourUpdate", 0);
profiling::Marker s_LateBehaviourUpdateMarker(profiling::kProfilerCategoryPlayerLoop, "LateBehaviourUpdate", 0);

BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
} // namespace

void BehaviourManager::Update()
{
    profiler_begin(&s_BehaviourUpdateMarker);
    CommonUpdate<BehaviourManager>();
    profiler_end(&s_BehaviourUpdateMarker);
}

void BehaviourManager::UpdateBehaviour(Behaviour& behaviour)
{
    behaviour.Update();
}

void FixedBehaviourManager::Update()
{
    profiler_begin(&s_FixedBehaviourUpdateMarker);
    CommonUpdate<FixedBehaviourManager>();
    profiler_end(&s_FixedBehaviourUpdateMarker);
}

void FixedBehaviourManager::UpdateBehaviour(Behaviour& behaviour)
{
    behaviour.FixedUpdate();
}

void LateBehaviourManager::Update()
{
    profiler_begin(&s_LateBehaviourUpdateMarker);
    CommonUpdate<LateBehaviourManager>();
    profiler_end(&s_LateBehaviourUpdateMarker);
}

void LateBehaviourManager::UpdateBehaviour(Behaviour& behaviour)
{
    behaviour.LateUpdate();
}

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

void CreateBehaviourManagers()
{
    s_BehaviourManager = OXLEN_NEW(BehaviourManager, kMemDefault)();
    s_FixedBehaviourManager = OXLEN_NEW(FixedBehaviourManager, kMemDefault)();
    s_LateBehaviourManager = OXLEN_NEW(LateBehaviourManager, kMemDefault)();
}

void DestroyBehaviourManagers()
{
    OXLEN_DELETE(s_BehaviourManager, kMemDefault);
    OXLEN_DELETE(s_FixedBehaviourManager, kMemDefault);
    OXLEN_DELETE(s_LateBehaviourManager, kMemDefault);
}
