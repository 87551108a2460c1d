#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/GarbageCollector.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

OXLEN_IMPLEMENT_OBJECT(TimeManager, 5);

namespace
{
constexpr float kNominalStep = 0.02f;
constexpr float kMinimumStep = 1e-5f;
constexpr float kMinimumFixedStep = 0.0001f;
constexpr float kMaximumFixedStep = 10.0f;

profiling::Marker s_UpdateMarker(profiling::kProfilerCategoryPlayerLoop, "TimeManager.Update", 0);
profiling::Marker s_WaitForTargetFPSMarker(profiling::kProfilerCategoryVSync, "WaitForTargetFPS", 0);

int s_TargetFrameRate = -1;

float ClampFixedStep(float step)
{
    if (std::isnan(step))
        step = 0.0f;
    return std::clamp(step, kMinimumFixedStep, kMaximumFixedStep);
}

// The delayed calls are timed against these clocks.
double DelayedCallFixedTime()
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? manager->GetFixedTime() : 0.0;
}

double DelayedCallFrameTime()
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? manager->GetFrameClock().time : 0.0;
}

double DelayedCallCurrentTime()
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? manager->GetCurTime() : 0.0;
}

int64_t DelayedCallFrameCount()
{
    const TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? int64_t(manager->GetFrameCount64()) : 0;
}

const DelayedCallTimeSource s_DelayedCallTimeSource = {&DelayedCallFixedTime, &DelayedCallFrameTime,
                                                       &DelayedCallCurrentTime, &DelayedCallFrameCount};

// Installed with the runtime, not by each manager, so that a clock a test installs stays in place.
void InstallDelayedCallTimeSource(void*)
{
    SetDelayedCallTimeSource(&s_DelayedCallTimeSource);
}

void RemoveDelayedCallTimeSource(void*)
{
    SetDelayedCallTimeSource(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_DelayedCallTimeSourceLifetime(&InstallDelayedCallTimeSource,
                                                                    &RemoveDelayedCallTimeSource);
} // namespace

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedClock.deltaTime = kNominalStep;
    ResetTime(IsWorldPlaying());
}

TimeManager::~TimeManager() = default;

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedClock.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleDeltaTime, "Maximum Particle Timestep");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading does not run CheckConsistency, and a fixed step of 0 or NaN would make the FixedUpdate
    // phase step forever: the stored values are made consistent here.
    CheckConsistency();
    m_FixedClock.inverseDeltaTime = 1.0f / m_FixedClock.deltaTime;
    m_FixedClock.smoothDeltaTime = m_FixedClock.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedClock.deltaTime = ClampFixedStep(m_FixedClock.deltaTime);
    // A time scale that is not a finite non-negative number would stop the fixed steps from ever
    // catching up with the frame clock (NaN, infinity) or run the clock backwards.
    if (!std::isfinite(m_TimeScale) || m_TimeScale < 0.0f)
    {
        ErrorStringMsg("The stored time scale %f is not valid; 1 is used instead", double(m_TimeScale));
        m_TimeScale = 1.0f;
    }
    if (std::isnan(m_MaximumDeltaTime))
        m_MaximumDeltaTime = 0.0f;
    if (std::isnan(m_MaximumParticleDeltaTime))
        m_MaximumParticleDeltaTime = 0.0f;
    m_MaximumDeltaTime = std::max(m_FixedClock.deltaTime, m_MaximumDeltaTime);
    m_MaximumParticleDeltaTime = std::max(m_FixedClock.deltaTime, m_MaximumParticleDeltaTime);
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedClock.deltaTime = kNominalStep;
    m_TimeScale = 1.0f;
    m_MaximumDeltaTime = 1.0f / 3.0f;
    m_MaximumParticleDeltaTime = 0.03f;
}

void TimeManager::ResetTime(bool playing)
{
    m_FrameClock.time = m_FrameClock.previousTime = m_FrameClock.unscaledTime = 0.0;
    m_FrameClock.smoothDeltaTime = m_FrameClock.smoothingWeight = 0.0f;
    if (playing)
    {
        m_FrameClock.deltaTime = m_FrameClock.unscaledDeltaTime = kNominalStep;
        m_FrameClock.inverseDeltaTime = 1.0f / kNominalStep;
    }
    else
    {
        m_FrameClock.deltaTime = m_FrameClock.inverseDeltaTime = 0.0f;
    }

    m_FixedClock.time = m_FixedClock.previousTime = m_FixedClock.unscaledTime = 0.0;
    m_FixedClock.unscaledDeltaTime = m_FixedClock.deltaTime;
    m_FixedClock.inverseDeltaTime = 1.0f / m_FixedClock.deltaTime;

    m_ActiveClock = m_FrameClock;
    m_FirstFrameAfterReset = m_NominalStepNext = m_FixedStepPending = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;

    m_ZeroTime = m_RealZeroTime = GetTimeSinceStartup();
    m_LevelLoadOffset = 0.0;
    m_CaptureDeltaTime = 0.0f;

    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::resetTime>::Invoke("resetTime.Invoke");
}

void TimeManager::AdvanceClock(TimeHolder& clock, double time)
{
    clock.previousTime = clock.time;
    clock.time = time;
    clock.deltaTime = float(time - clock.previousTime);
    clock.inverseDeltaTime = clock.deltaTime > kMinimumStep ? 1.0f / clock.deltaTime : 1.0f;

    // The weight corrects the bias of a smoothing that starts from nothing: the first smoothed step
    // is the step itself, later ones tend to the plain 0.2 blend.
    const float weight = clock.smoothingWeight * 0.8f + 0.2f;
    clock.smoothingWeight = weight;
    const float blend = 0.2f / weight;
    clock.smoothDeltaTime = (1.0f - blend) * clock.smoothDeltaTime + blend * clock.deltaTime;
}

void TimeManager::Update(double timeStamp)
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;
    if (m_Frozen)
        return;

    ProfilerMarkerScope sample(s_UpdateMarker);

    // A stamp that does not advance leaves the unscaled clock where it is, with the least step.
    const double unscaledTime = timeStamp - m_RealZeroTime;
    float unscaledStep = float(unscaledTime - m_FrameClock.unscaledTime);
    if (unscaledStep < kMinimumStep)
        unscaledStep = kMinimumStep;
    else
        m_FrameClock.unscaledTime = unscaledTime;
    m_FrameClock.unscaledDeltaTime = unscaledStep;

    const double frameTime = m_FrameClock.time;
    double time;
    bool measured;
    if (m_CaptureDeltaTime > 0.0f)
    {
        time = frameTime + double(m_CaptureDeltaTime * m_TimeScale);
        measured = !m_NominalStepNext;
    }
    else if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (m_NominalStepNext)
    {
        time = frameTime + double(m_TimeScale * kNominalStep);
        measured = false;
    }
    else
    {
        const double elapsed = timeStamp - m_ZeroTime;
        const double step = elapsed - frameTime;
        if (step > m_MaximumDeltaTime)
            time = frameTime + double(m_MaximumDeltaTime * m_TimeScale);
        else if (step < kMinimumStep)
            time = frameTime + double(m_TimeScale * kMinimumStep);
        else if (std::fabs(m_TimeScale - 1.0f) <= 1e-6f)
            time = elapsed;
        else
            time = frameTime + double(m_TimeScale * float(step));
        measured = true;
    }

    AdvanceClock(m_FrameClock, time);
    m_ActiveClock = m_FrameClock;
    // Re-anchored every frame, so clamped, scaled and fixed steps never build up a debt.
    m_ZeroTime = timeStamp - time;
    if (!measured)
    {
        m_NominalStepNext = false;
        m_FrameClock.smoothingWeight = 0.0f;
    }
}

void TimeManager::SetTime(double time, double unscaledTime)
{
    m_FrameClock.unscaledDeltaTime = float(unscaledTime - m_FrameClock.unscaledTime);
    m_FrameClock.unscaledTime = unscaledTime;
    AdvanceClock(m_FrameClock, time);
    m_ActiveClock = m_FrameClock;
    m_ZeroTime = GetTimeSinceStartup() - m_FrameClock.time;
}

bool TimeManager::HasFixedTimeStep() const
{
    return m_FixedClock.time + m_FixedClock.deltaTime <= m_FrameClock.time || m_FixedStepPending;
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedClock.time + double(m_FixedClock.deltaTime);
    if (next > m_FrameClock.time && !m_FixedStepPending)
    {
        m_ActiveClock = m_FrameClock;
        m_InFixedTimeStep = false;
        return false;
    }

    m_FixedClock.previousTime = m_FixedClock.time;
    // The first fixed step after a reset runs at the current fixed time.
    if (!m_FixedStepPending)
        m_FixedClock.time = next;

    if (m_TimeScale != 0.0f)
    {
        const double unscaled =
            (m_FixedClock.time - m_FrameClock.time) / double(m_TimeScale) + m_FrameClock.unscaledTime;
        m_FixedClock.unscaledDeltaTime = float(unscaled - m_FixedClock.unscaledTime);
        m_FixedClock.unscaledTime = unscaled;
    }

    m_ActiveClock = m_FixedClock;
    m_InFixedTimeStep = true;
    m_FixedStepPending = false;
    return true;
}

void TimeManager::SetPause(bool paused)
{
    m_NominalStepNext = true;
}

void TimeManager::DidFinishLoadingScene()
{
    m_LevelLoadOffset = -m_FrameClock.time;
    m_FirstFrameAfterReset = true;
    m_NominalStepNext = true;
}

void TimeManager::SetFixedDeltaTime(float step)
{
    step = ClampFixedStep(step);
    m_FixedClock.deltaTime = step;
    m_FixedClock.inverseDeltaTime = 1.0f / step;
    m_FixedClock.smoothDeltaTime = step;
    m_MaximumDeltaTime = std::max(step, m_MaximumDeltaTime);
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    m_MaximumDeltaTime = std::max(m_FixedClock.deltaTime, value);
}

void TimeManager::SetMaximumParticleDeltaTime(float value)
{
    m_MaximumParticleDeltaTime = std::max(m_FixedClock.deltaTime, value);
}

void TimeManager::SetTimeScale(float scale)
{
    if (std::isnan(scale))
    {
        ErrorString("Time.timeScale cannot be NaN");
        return;
    }
    if (scale < 0.0f)
    {
        ErrorStringMsg("Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
        return;
    }
    m_TimeScale = scale;
}

double TimeManager::GetRealtime() const
{
    return GetTimeSinceStartup() - m_RealZeroTime;
}

void TimeManager::Sync(SyncPosition position)
{
    if (position == kSyncFrameStart)
    {
        m_FrameStartTime = GetTimeSinceStartup();
        m_FrameStartHistory[m_FrameCount % kFrameStartHistorySize] = m_FrameStartTime;
        if (m_WaitingForTargetFPS)
        {
            profiler_end(&s_WaitForTargetFPSMarker);
            m_WaitingForTargetFPS = false;
        }
    }
    else if (position == kSyncFrameEnd)
    {
        EndSyncFrame(1);
    }
}

double TimeManager::FrameBudget() const
{
    double budget = 0.0;
    for (int i = 0; i + 1 < kFrameStartHistorySize; ++i)
    {
        const double interval = m_FrameStartHistory[i + 1] - m_FrameStartHistory[i];
        if (interval > 0.0 && (budget == 0.0 || interval < budget))
            budget = interval;
    }
    return budget;
}

void TimeManager::EndSyncFrame(int behaviour)
{
    // Open until the next frame starts, so the profiler shows the time between frames as waiting.
    if (!m_WaitingForTargetFPS)
    {
        profiler_begin(&s_WaitForTargetFPSMarker);
        m_WaitingForTargetFPS = true;
    }

    const double budget = FrameBudget();
    if (budget == 0.0)
        return;
    // The frame's spare time goes to the managed collector.
    const double remaining = budget - (GetTimeSinceStartup() - m_FrameStartTime);
    if (GarbageCollector::GetIncrementalEnabled())
        GarbageCollector::CollectIncremental(uint64_t(std::max(0.001, remaining - 0.001) * 1e9));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    s_TargetFrameRate = rate;
    // The host's frame-rate call-out (OxlenFramerateChangeCallback) belongs to the host interface,
    // which is not built.
}

int GetWantedVSyncCount()
{
    if (IsBatchmode())
        return 0;
    // An XR device that turns vertical sync off answers 0 here; the XR device layer is not built.
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().vSyncCount : 0;
}

float GetActualTargetFrameRate()
{
    const int vSyncCount = GetWantedVSyncCount();
    float rate;
    if (vSyncCount <= 0)
    {
        rate = float(s_TargetFrameRate);
    }
    else
    {
        // The refresh rate of the current resolution comes from the screen manager, which is not
        // built; 60 is what a refresh rate of 0 is taken as.
        const float refreshRate = 60.0f;
        rate = refreshRate / float(vSyncCount);
    }
    return rate > 0.0f ? rate : -1.0f;
}

float GetEffectiveRenderFrameRate()
{
    const float target = GetActualTargetFrameRate();
    if (target < 0.0f)
        return -1.0f;
    // The managed on-demand rendering interval is not bound: every frame renders.
    const int renderFrameInterval = 1;
    return target / float(renderFrameInterval);
}
