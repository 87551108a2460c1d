#pragma once
// TimeManager: the project-wide manager (context slot 7) of the game's clocks. The frame clock
// advances once per frame from the time stamp the player loop hands to Update; the fixed clock
// steps behind it in whole fixed steps while the FixedUpdate phase asks StepFixedTime; readers see
// the active clock, which is the fixed clock during a fixed step and the frame clock otherwise.
// Stored settings: the fixed step, the longest frame step, the time scale and the longest particle
// step. Main thread only.
//
// Time stamps are seconds on the GetTimeSinceStartup scale.
#include <cstdint>

#include "Runtime/BaseClasses/GlobalGameManager.h"

class TimeManager : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale", "Maximum Particle Timestep" (floats).
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    // One clock.
    struct TimeHolder
    {
        double time;
        double previousTime;
        double unscaledTime;
        float deltaTime;
        float unscaledDeltaTime;
        float smoothDeltaTime;
        // 0 restarts the smoothing: the next smoothed step equals the step.
        float smoothingWeight;
        // 1 while deltaTime is not above 1e-5.
        float inverseDeltaTime;
    };

    // The points of a frame at which Sync is called.
    enum SyncPosition
    {
        kSyncFrameStart = 0,
        kSyncFrameEnd = 1,
        kSyncBeforeWaitForPresentation = 2,
        kSyncAfterWaitForPresentation = 3,
        kSyncTimeUpdate = 4,
    };

    static constexpr int kFrameStartHistorySize = 100;

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // Makes the stored values consistent first.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the fixed step and the maxima; a stored time scale that is not finite and non-negative
    // becomes 1, with an error.
    void CheckConsistency() override;
    void Reset() override;

    // Restarts every clock; `playing` gives the frame clock the nominal step at once.
    void ResetTime(bool playing);
    // Advances the frame clock to `timeStamp`; counts the frame.
    virtual void Update(double timeStamp);
    // Forces the frame clock (the frame debugger's frozen time).
    void SetTime(double time, double unscaledTime);
    bool HasFixedTimeStep() const;
    // One fixed step when due: the FixedUpdate phase repeats while this returns true.
    bool StepFixedTime();

    // The next Update advances by the nominal step; the argument is not used: time never stops.
    void SetPause(bool paused);
    // After a single-mode scene load: time since level load restarts and stepping starts over.
    void DidFinishLoadingScene();
    void Sync(SyncPosition position);
    void EndSyncFrame(int behaviour);

    void SetFixedDeltaTime(float step);
    void SetMaximumDeltaTime(float value);
    void SetMaximumParticleDeltaTime(float value);
    // NaN and negative scales are refused with an error.
    void SetTimeScale(float scale);
    void SetFrozen(bool frozen) { m_Frozen = frozen; }

    // Above 0, every frame advances by exactly this many seconds (scaled); 0 measures real time.
    // ResetTime turns it off: a capture step for the whole run is set after the first scene starts.
    float GetCaptureDeltaTime() const { return m_CaptureDeltaTime; }
    void SetCaptureDeltaTime(float seconds) { m_CaptureDeltaTime = seconds; }

    double GetCurTime() const { return m_ActiveClock.time; }
    double GetTimeSinceLevelLoad() const { return m_ActiveClock.time + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveClock.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveClock.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveClock.unscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveClock.smoothDeltaTime; }
    float GetInverseDeltaTime() const { return m_ActiveClock.inverseDeltaTime; }
    double GetFixedTime() const { return m_FixedClock.time; }
    double GetFixedUnscaledTime() const { return m_FixedClock.unscaledTime; }
    float GetFixedDeltaTime() const { return m_FixedClock.deltaTime; }
    float GetFixedUnscaledDeltaTime() const { return m_FixedClock.unscaledDeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    // Readers see the low 32 bits; the counter itself does not wrap.
    int32_t GetFrameCount() const { return int32_t(uint32_t(m_FrameCount)); }
    uint64_t GetFrameCount64() const { return m_FrameCount; }
    uint32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }
    double GetRealtime() const;

    const TimeHolder& GetActiveClock() const { return m_ActiveClock; }
    const TimeHolder& GetFrameClock() const { return m_FrameClock; }
    const TimeHolder& GetFixedClock() const { return m_FixedClock; }

protected:
    ~TimeManager() override;

private:
    // Steps 5 to 7 of a frame step: the new time, its delta and the smoothing.
    static void AdvanceClock(TimeHolder& clock, double time);
    // The smallest positive interval between consecutive recorded frame starts, or 0.
    double FrameBudget() const;

    TimeHolder m_FixedClock = {};
    TimeHolder m_FrameClock = {};
    TimeHolder m_ActiveClock = {};
    bool m_FirstFrameAfterReset = false;
    bool m_NominalStepNext = false;
    bool m_FixedStepPending = false;
    uint64_t m_FrameCount = 0;
    uint32_t m_RenderedFrameCount = 0;
    float m_CaptureDeltaTime = 0.0f;
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    bool m_Frozen = false;
    bool m_InFixedTimeStep = false;
    // The "WaitForTargetFPS" sample is open between the end of a frame and the next start.
    bool m_WaitingForTargetFPS = false;
    float m_TimeScale = 1.0f;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    float m_MaximumParticleDeltaTime = 0.03f;
    double m_FrameStartTime = 0.0;
    double m_FrameStartHistory[kFrameStartHistorySize] = {};
};

// Slot 7; the manager must exist.
TimeManager& GetTimeManager();
// Null before the managers are loaded.
TimeManager* GetTimeManagerPtr();

// -1 (the default) leaves the frame rate to the display.
int GetTargetFrameRate();
void SetTargetFrameRate(int rate);
// 0 in batch mode and when the XR device turns vertical sync off; else the quality level's count.
int GetWantedVSyncCount();
// -1 when there is no target.
float GetActualTargetFrameRate();
float GetEffectiveRenderFrameRate();
