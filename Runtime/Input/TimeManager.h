#pragma once
// TimeManager: the project-wide manager (context slot 7) of the player's clocks. For now it holds its
// stored settings: the fixed step, the longest frame step, the time scale and the longest particle
// step. Main thread.
#include "Runtime/BaseClasses/GlobalGameManager.h"

class TimeManager : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale", "Maximum Particle Timestep" (floats).
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    float GetFixedDeltaTime() const { return m_FixedDeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleDeltaTime; }

protected:
    ~TimeManager() override = default;

private:
    float m_FixedDeltaTime = 0.02f;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    float m_TimeScale = 1.0f;
    float m_MaximumParticleDeltaTime = 0.03f;
};

// Slot 7; the manager must exist.
TimeManager& GetTimeManager();
// Null before the managers are loaded.
TimeManager* GetTimeManagerPtr();
