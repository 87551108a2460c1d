#include "Platform/Natrun/NatrunMonitors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

struct NatrunMonitor
{
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id owner;
    int count = 0;
    int waiters = 0;
    int pulses = 0;
    NatrunMonitor* next = nullptr;
};

namespace natrun
{
namespace
{
std::mutex s_MonitorsMutex;
NatrunMonitor* s_Monitors = nullptr;

NatrunMonitor* MonitorOf(NatrunObject* object)
{
    std::atomic_ref<NatrunMonitor*> slot(object->monitor);
    NatrunMonitor* monitor = slot.load(std::memory_order_acquire);
    if (monitor != nullptr)
        return monitor;
    NatrunMonitor* made = New<NatrunMonitor>();
    if (made == nullptr)
        return nullptr;
    if (!slot.compare_exchange_strong(monitor, made, std::memory_order_acq_rel))
    {
        Delete(made);
        return monitor;
    }
    std::lock_guard<std::mutex> lock(s_MonitorsMutex);
    made->next = s_Monitors;
    s_Monitors = made;
    return made;
}

// Waits until the monitor is free or already this thread's; false when the time ran out.
bool Acquire(NatrunMonitor* monitor, std::unique_lock<std::mutex>& lock, const std::chrono::milliseconds* timeout)
{
    const std::thread::id self = std::this_thread::get_id();
    const auto available = [&] { return monitor->count == 0 || monitor->owner == self; };
    if (timeout == nullptr)
        monitor->changed.wait(lock, available);
    else if (!monitor->changed.wait_for(lock, *timeout, available))
        return false;
    monitor->owner = self;
    ++monitor->count;
    return true;
}

bool OwnedByCaller(const NatrunMonitor* monitor)
{
    return monitor->count > 0 && monitor->owner == std::this_thread::get_id();
}

bool Wait(NatrunObject* object, const std::chrono::milliseconds* timeout)
{
    NatrunMonitor* monitor = object != nullptr ? object->monitor : nullptr;
    if (monitor == nullptr)
        return false;
    std::unique_lock<std::mutex> lock(monitor->mutex);
    if (!OwnedByCaller(monitor))
        return false;
    const int count = monitor->count;
    monitor->count = 0;
    monitor->owner = std::thread::id();
    ++monitor->waiters;
    monitor->changed.notify_all();
    const auto pulsed = [&] { return monitor->pulses > 0; };
    bool signalled = true;
    if (timeout == nullptr)
        monitor->changed.wait(lock, pulsed);
    else
        signalled = monitor->changed.wait_for(lock, *timeout, pulsed);
    if (signalled)
        --monitor->pulses;
    --monitor->waiters;
    Acquire(monitor, lock, nullptr);
    monitor->count = count;
    return signalled;
}
} // namespace

void ShutdownMonitors()
{
    std::lock_guard<std::mutex> lock(s_MonitorsMutex);
    while (s_Monitors != nullptr)
    {
        NatrunMonitor* next = s_Monitors->next;
        Delete(s_Monitors);
        s_Monitors = next;
    }
}
} // namespace natrun

using namespace natrun;

extern "C" {
void natrun_monitor_enter(NatrunObject* object)
{
    NatrunMonitor* monitor = object != nullptr ? MonitorOf(object) : nullptr;
    if (monitor == nullptr)
        return;
    std::unique_lock<std::mutex> lock(monitor->mutex);
    Acquire(monitor, lock, nullptr);
}

bool natrun_monitor_try_enter(NatrunObject* object, uint32_t timeoutMs)
{
    NatrunMonitor* monitor = object != nullptr ? MonitorOf(object) : nullptr;
    if (monitor == nullptr)
        return false;
    std::unique_lock<std::mutex> lock(monitor->mutex);
    const std::chrono::milliseconds timeout(timeoutMs);
    return Acquire(monitor, lock, &timeout);
}

void natrun_monitor_exit(NatrunObject* object)
{
    NatrunMonitor* monitor = object != nullptr ? object->monitor : nullptr;
    if (monitor == nullptr)
        return;
    std::lock_guard<std::mutex> lock(monitor->mutex);
    if (!OwnedByCaller(monitor))
        return;
    if (--monitor->count == 0)
    {
        monitor->owner = std::thread::id();
        monitor->changed.notify_all();
    }
}

void natrun_monitor_pulse(NatrunObject* object)
{
    NatrunMonitor* monitor = object != nullptr ? object->monitor : nullptr;
    if (monitor == nullptr)
        return;
    std::lock_guard<std::mutex> lock(monitor->mutex);
    if (OwnedByCaller(monitor) && monitor->pulses < monitor->waiters)
    {
        ++monitor->pulses;
        monitor->changed.notify_all();
    }
}

void natrun_monitor_pulse_all(NatrunObject* object)
{
    NatrunMonitor* monitor = object != nullptr ? object->monitor : nullptr;
    if (monitor == nullptr)
        return;
    std::lock_guard<std::mutex> lock(monitor->mutex);
    if (OwnedByCaller(monitor))
    {
        monitor->pulses = monitor->waiters;
        monitor->changed.notify_all();
    }
}

void natrun_monitor_wait(NatrunObject* object)
{
    Wait(object, nullptr);
}

bool natrun_monitor_try_wait(NatrunObject* object, uint32_t timeoutMs)
{
    const std::chrono::milliseconds timeout(timeoutMs);
    return Wait(object, &timeout);
}
}
