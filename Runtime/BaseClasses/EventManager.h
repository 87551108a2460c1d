#pragma once
// Per-object lists of event callbacks (a renderer became visible or invisible, the object is being
// destroyed, an animator's bindings were cleared). Entries come from one pool and are reference
// counted, so that a callback may remove itself or any other entry while its list is invoked.
// Main thread only: the pool has no lock (only the counts are atomic).
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/MemoryPool.h"

enum EventCode
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearedEvent = 3,
};

struct EventEntry
{
    void* userData;
    EventEntry* next;
    Object::EventCallback callback;
    std::atomic<int32_t> refCount;
};
static_assert(sizeof(EventEntry) == 32, "pool blocks are 32 bytes");

class EventManager
{
public:
    explicit EventManager(const MemLabelId& label);
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Pushes the entry at the head of the list.
    void AddEvent(EventEntry*& head, Object::EventCallback callback, void* userData);
    // Removes the first entry with that callback and user data.
    void RemoveEvent(EventEntry*& head, Object::EventCallback callback, void* userData);
    // Removes the whole list.
    void RemoveEvent(EventEntry*& head);
    bool HasEvent(const EventEntry* head, Object::EventCallback callback, void* userData) const;
    // Calls every entry of the list as it is now, in list order; entries removed meanwhile are
    // skipped, entries added meanwhile wait for the next invocation.
    void InvokeEvent(EventEntry* head, void* sender, int event);

private:
    void Release(EventEntry* entry);

    MemoryPool m_Pool;
};

EventManager& GetEventManager();
