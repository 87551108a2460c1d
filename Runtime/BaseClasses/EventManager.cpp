#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<EventManager, true> s_EventManager(kMemBaseObjectId);
} // namespace

EventManager& GetEventManager()
{
    return s_EventManager.Get();
}

EventManager::EventManager(const MemLabelId& label) : m_Pool(label, false, "EventManager", 32, 4096, 16) {}

void EventManager::AddEvent(EventEntry*& head, Object::EventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool.Allocate());
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    new (&entry->refCount) std::atomic<int32_t>(1);
    head = entry;
}

void EventManager::RemoveEvent(EventEntry*& head, Object::EventCallback callback, void* userData)
{
    for (EventEntry** link = &head; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            Release(entry);
            return;
        }
    }
}

void EventManager::RemoveEvent(EventEntry*& head)
{
    EventEntry* entry = head;
    head = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        Release(entry);
        entry = next;
    }
}

bool EventManager::HasEvent(const EventEntry* head, Object::EventCallback callback, void* userData) const
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int event)
{
    // The list is taken whole first: a callback that unlinks a later entry must not cut the walk
    // short, and every entry taken here is released here.
    dynamic_array<EventEntry*> entries(kMemTempAlloc);
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        entry->refCount.fetch_add(1, std::memory_order_relaxed);
        entries.push_back(entry);
    }
    for (EventEntry* entry : entries)
    {
        // Only this walk still holds an entry removed by an earlier callback.
        if (entry->refCount.load(std::memory_order_relaxed) > 1)
            entry->callback(entry->userData, sender, event);
        Release(entry);
    }
}

void EventManager::Release(EventEntry* entry)
{
    if (entry->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_Pool.Deallocate(entry);
}
