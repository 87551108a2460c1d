#include "Runtime/GameCode/DelayedCallManager.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerSampling.h"

OXLEN_IMPLEMENT_OBJECT(DelayedCallManager, 98);

namespace
{
constexpr int kDelayedCallManagerSlot = 8;

profiling::Marker s_UpdateMarker(profiling::kProfilerCategoryOther, "CoroutinesDelayedCalls", 0);
profiling::Marker s_ClearAllMarker(profiling::kProfilerCategoryLoading, "CoroutinesDelayedCallsCleanup", 0);
profiling::Marker s_CancelMarker(profiling::kProfilerCategoryOther, "DelayedCallManager.CancelCallDelayed", 0);
profiling::Marker s_HasCallMarker(profiling::kProfilerCategoryOther, "DelayedCallManager.HasDelayedCall", 0);

const DelayedCallTimeSource* s_TimeSource = nullptr;

double FixedTime()
{
    return s_TimeSource != nullptr ? s_TimeSource->fixedTime() : 0.0;
}

double FrameTime()
{
    return s_TimeSource != nullptr ? s_TimeSource->frameTime() : 0.0;
}

double CurrentTime()
{
    return s_TimeSource != nullptr ? s_TimeSource->currentTime() : 0.0;
}

int64_t FrameCount()
{
    return s_TimeSource != nullptr ? s_TimeSource->frameCount() : 0;
}

// A NaN key would break the ordering of the whole container: such a call is never due instead.
double OrderableTime(double time)
{
    return std::isnan(time) ? std::numeric_limits<double>::infinity() : time;
}

CallObjectState DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
    return kCallObjectKeepUserData;
}
} // namespace

void SetDelayedCallTimeSource(const DelayedCallTimeSource* source)
{
    s_TimeSource = source;
}

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManagerSlot));
}

void DelayedCallManager::AddCall(const Callback& callback)
{
    Callback stamped = callback;
    stamped.runStamp = m_RunCount;
    Insert(stamped);
}

void DelayedCallManager::Insert(const Callback& callback)
{
    Callback stored = callback;
    stored.time = OrderableTime(stored.time);
    m_Calls.insert(m_Calls.upper_bound(stored.time), Container::value_type(stored.time, stored));
}

void DelayedCallManager::Remove(Container::iterator call)
{
    if (call == m_NextToVisit)
        ++m_NextToVisit;
    m_Calls.erase(call);
}

void DelayedCallManager::Update(int modeMask)
{
    ProfilerMarkerScope sample(s_UpdateMarker);
    const double now = CurrentTime();
    const int64_t frame = FrameCount();
    ++m_RunCount;
    Container::iterator call = m_Calls.begin();
    while (call != m_Calls.end())
    {
        Callback& entry = call->second;
        if (std::isnan(now) || now < entry.time)
            break;
        m_NextToVisit = std::next(call);
        const bool skipped =
            (entry.mode & uint32_t(modeMask)) == 0 || entry.runStamp == m_RunCount || entry.earliestFrame > frame;
        if (!skipped)
        {
            Object* object = Object::IDToPointer(entry.object.GetInstanceID());
            void* userData = entry.userData;
            CleanupUserData cleanup = entry.cleanup;
            DelayedCall function = entry.function;
            if (object == nullptr)
            {
                Remove(call);
                if (cleanup != nullptr)
                    cleanup(userData);
            }
            else if (entry.repeat)
            {
                Callback next = entry;
                next.time += double(next.repeatRate);
                if ((next.mode & kCallNotBeforeNextFrame) != 0)
                    next.earliestFrame = frame + 1;
                Insert(next);
                Remove(call);
                function(object, userData);
            }
            else
            {
                Remove(call);
                if (function(object, userData) == kCallObjectReleaseUserData && cleanup != nullptr)
                    cleanup(userData);
            }
        }
        call = m_NextToVisit;
    }
    m_NextToVisit = m_Calls.end();
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall function, ShouldCancelCall match,
                                           void* matchData)
{
    ProfilerMarkerScope sample(s_CancelMarker);
    for (Container::iterator call = m_Calls.begin(); call != m_Calls.end();)
    {
        const Callback entry = call->second;
        Container::iterator next = std::next(call);
        if (entry.object.GetInstanceID() == object.GetInstanceID() && entry.function == function &&
            (match == nullptr || match(entry.userData, matchData)))
        {
            Remove(call);
            if (entry.cleanup != nullptr)
                entry.cleanup(entry.userData);
            // The clean-up may have changed the calls: start again after the last one kept.
            next = m_Calls.lower_bound(entry.time);
        }
        call = next;
    }
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall first, DelayedCall second)
{
    ProfilerMarkerScope sample(s_CancelMarker);
    for (Container::iterator call = m_Calls.begin(); call != m_Calls.end();)
    {
        const Callback entry = call->second;
        Container::iterator next = std::next(call);
        if (entry.object.GetInstanceID() == object.GetInstanceID() &&
            (entry.function == first || entry.function == second))
        {
            Remove(call);
            if (entry.cleanup != nullptr)
                entry.cleanup(entry.userData);
            next = m_Calls.lower_bound(entry.time);
        }
        call = next;
    }
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall function, ShouldCancelCall match,
                                        void* matchData)
{
    ProfilerMarkerScope sample(s_HasCallMarker);
    for (const Container::value_type& call : m_Calls)
    {
        const Callback& entry = call.second;
        if (entry.object.GetInstanceID() == object.GetInstanceID() && entry.function == function &&
            (match == nullptr || match(entry.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    ProfilerMarkerScope sample(s_ClearAllMarker);
    // Calls added meanwhile are cleared too.
    while (!m_Calls.empty())
    {
        const Callback entry = m_Calls.begin()->second;
        Remove(m_Calls.begin());
        if ((entry.mode & kCallOnClearAll) != 0)
        {
            if (Object* object = Object::IDToPointer(entry.object.GetInstanceID()))
                entry.function(object, entry.userData);
        }
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

void CallDelayed(DelayedCallManager::DelayedCall function, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData cleanup, uint32_t mode)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    double base;
    if ((mode & (DelayedCallManager::kCallInFixedStep | DelayedCallManager::kCallInFrame)) == 0)
        base = CurrentTime();
    else
    {
        base = (mode & DelayedCallManager::kCallInFixedStep) != 0 ? FixedTime() : std::numeric_limits<double>::max();
        if ((mode & DelayedCallManager::kCallInFrame) != 0)
            base = std::min(base, FrameTime());
    }
    DelayedCallManager::Callback callback;
    callback.time = double(delay) + base;
    callback.earliestFrame = (mode & DelayedCallManager::kCallNotBeforeNextFrame) != 0 ? FrameCount() + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.function = function;
    callback.cleanup = cleanup;
    callback.object = object;
    callback.mode = mode;
    manager->AddCall(callback);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), delay, nullptr,
                0.0f, nullptr,
                DelayedCallManager::kCallInFixedStep | DelayedCallManager::kCallInFrame |
                    DelayedCallManager::kCallOnClearAll);
}
