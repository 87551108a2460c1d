// Collector handles. A handle is a 32-bit number, never 0: the slot index plus one, shifted left
// by one, with the low bit set for a weak handle. Strong slots live in uncollectable collector
// memory, so their targets are traced; weak slots live in native memory as disappearing links
// holding hidden pointers, which the collector clears when the target becomes unreachable, and
// are read under the collector's lock. Freed slots are reused.
#include <cstdio>
#include <mutex>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kSlotsPerPage = 1024;
constexpr uint32_t kMaxSlots = 1u << 30;

struct HandleTable
{
    bool weak;
    // Pages never move once made: weak links point into them.
    Vector<void**> pages;
    Vector<uint8_t> used;
    Vector<uint32_t> freeSlots;
    // Slots below it have been handed out at least once.
    uint32_t highWater;
};

std::recursive_mutex s_HandlesMutex;
HandleTable s_Strong = {false, {}, {}, {}, 0};
HandleTable s_Weak = {true, {}, {}, {}, 0};

void** SlotAt(HandleTable& table, uint32_t index)
{
    return &table.pages[index / kSlotsPerPage][index % kSlotsPerPage];
}

bool AddPage(HandleTable& table)
{
    const size_t bytes = kSlotsPerPage * sizeof(void*);
    void** page = static_cast<void**>(table.weak ? AllocateZeroed(bytes) : AllocateUncollectable(bytes));
    if (page == nullptr)
        return false;
    table.pages.push_back(page);
    table.used.resize(table.pages.size() * kSlotsPerPage, 0);
    return true;
}

// A free slot's index, or kMaxSlots when none can be had.
uint32_t TakeSlot(HandleTable& table)
{
    if (!table.freeSlots.empty())
    {
        const uint32_t index = table.freeSlots.back();
        table.freeSlots.pop_back();
        return index;
    }
    if (table.highWater >= kMaxSlots)
        return kMaxSlots;
    if (table.highWater == table.used.size() && !AddPage(table))
        return kMaxSlots;
    return table.highWater++;
}

uint32_t NewHandle(HandleTable& table, NatrunObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(s_HandlesMutex);
    const uint32_t index = TakeSlot(table);
    if (index == kMaxSlots)
    {
        fprintf(stderr, "natrun: no collector handle left\n");
        return 0;
    }
    table.used[index] = 1;
    void** slot = SlotAt(table, index);
    if (table.weak)
    {
        *slot = object != nullptr ? reinterpret_cast<void*>(GC_HIDE_POINTER(object)) : nullptr;
        if (object != nullptr)
            GC_general_register_disappearing_link(slot, object);
    }
    else
    {
        *slot = object;
    }
    return ((index + 1) << 1) | (table.weak ? 1u : 0u);
}

// The table and slot index of a live handle; false for 0, a stale or an unknown handle.
bool Decode(uint32_t handle, HandleTable*& table, uint32_t& index)
{
    if ((handle >> 1) == 0)
        return false;
    table = (handle & 1) != 0 ? &s_Weak : &s_Strong;
    index = (handle >> 1) - 1;
    return index < table->used.size() && table->used[index] != 0;
}

void* ReadWeakLocked(void* slot)
{
    void* hidden = *static_cast<void**>(slot);
    return hidden != nullptr ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden)) : nullptr;
}

NatrunObject* TargetOf(HandleTable& table, uint32_t index)
{
    void** slot = SlotAt(table, index);
    if (!table.weak)
        return static_cast<NatrunObject*>(*slot);
    return static_cast<NatrunObject*>(GC_call_with_alloc_lock(ReadWeakLocked, slot));
}

void ReleaseTable(HandleTable& table)
{
    for (uint32_t index = 0; index < table.used.size(); ++index)
    {
        if (table.weak && table.used[index] != 0)
            GC_unregister_disappearing_link(SlotAt(table, index));
    }
    for (void** page : table.pages)
    {
        if (table.weak)
            Free(page);
        else
            FreeUncollectable(page);
    }
    Vector<void**>().swap(table.pages);
    Vector<uint8_t>().swap(table.used);
    Vector<uint32_t>().swap(table.freeSlots);
    table.highWater = 0;
}
} // namespace

void ShutdownHandles()
{
    std::lock_guard<std::recursive_mutex> lock(s_HandlesMutex);
    ReleaseTable(s_Strong);
    ReleaseTable(s_Weak);
}
} // namespace natrun

using namespace natrun;

extern "C" {
// Objects never move, so a pinned handle is an ordinary strong one.
uint32_t natrun_gchandle_new(NatrunObject* object, bool)
{
    return NewHandle(s_Strong, object);
}

// Weak targets are cleared before anything could resurrect them, so resurrection tracking has no
// effect.
uint32_t natrun_gchandle_new_weakref(NatrunObject* object, bool)
{
    return NewHandle(s_Weak, object);
}

NatrunObject* natrun_gchandle_get_target(uint32_t handle)
{
    std::lock_guard<std::recursive_mutex> lock(s_HandlesMutex);
    HandleTable* table = nullptr;
    uint32_t index = 0;
    return Decode(handle, table, index) ? TargetOf(*table, index) : nullptr;
}

void natrun_gchandle_free(uint32_t handle)
{
    std::lock_guard<std::recursive_mutex> lock(s_HandlesMutex);
    HandleTable* table = nullptr;
    uint32_t index = 0;
    if (!Decode(handle, table, index))
    {
        if (handle != 0)
            fprintf(stderr, "natrun: collector handle %u is not in use\n", handle);
        return;
    }
    void** slot = SlotAt(*table, index);
    if (table->weak && *slot != nullptr)
        GC_unregister_disappearing_link(slot);
    *slot = nullptr;
    table->used[index] = 0;
    table->freeSlots.push_back(index);
}

void natrun_gchandle_foreach_get_target(NatrunObjectCallback callback, void* user)
{
    if (callback == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(s_HandlesMutex);
    for (HandleTable* table : {&s_Strong, &s_Weak})
    {
        for (uint32_t index = 0; index < table->used.size(); ++index)
        {
            if (table->used[index] == 0)
                continue;
            // On this stack while the callback runs, so the collector sees it.
            NatrunObject* target = TargetOf(*table, index);
            if (target != nullptr)
                callback(target, user);
        }
    }
}
}
