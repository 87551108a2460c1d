// Liveness calculation: from a root object (or from every class's statics), every object reached
// through reference fields and reference arrays; those of the filter class are reported to the
// host in batches through its register callback. The host calls this while the managed world is
// stopped, when allocating from its own heaps could deadlock: after the state is made, every buffer
// (the batch, the set of visited objects, the objects still to scan) comes from the host's
// reallocate callback. The visited set holds hidden addresses, so the collector never sees them.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunRuntime.h"

using namespace natrun;

namespace
{
struct LivenessState
{
    NatrunClass* filter;
    NatrunLivenessRegisterCallback registerObjects;
    NatrunLivenessReallocateCallback reallocate;
    void* user;
    NatrunObject** batch;
    int capacity;
    int count;
    // Open addressing over hidden addresses; 0 marks a free slot. Its size is a power of two.
    uintptr_t* visited;
    size_t visitedCapacity;
    size_t visitedCount;
    // Hidden addresses of objects still to be scanned.
    uintptr_t* pending;
    size_t pendingCapacity;
    size_t pendingCount;
    // A buffer could not grow: the walk stops rather than loop over objects it cannot remember.
    bool exhausted;
};

void* Resize(LivenessState& state, void* block, size_t oldBytes, size_t bytes)
{
    if (state.reallocate != nullptr)
        return state.reallocate(block, bytes, state.user);
    // Without the host's callback the runtime's own memory serves (never inside a stopped world).
    void* grown = bytes != 0 ? Allocate(bytes) : nullptr;
    if (grown != nullptr && block != nullptr)
        memcpy(grown, block, oldBytes < bytes ? oldBytes : bytes);
    if (grown != nullptr || bytes == 0)
        Free(block);
    return grown;
}

void Flush(LivenessState& state)
{
    if (state.count > 0 && state.registerObjects != nullptr)
        state.registerObjects(state.batch, state.count, state.user);
    state.count = 0;
}

void Report(LivenessState& state, NatrunObject* object)
{
    if (state.filter != nullptr && !IsSubclassOf(object->klass, state.filter, true))
        return;
    if (state.count == state.capacity)
    {
        const int grown = state.capacity > 0 ? state.capacity * 2 : 64;
        void* block = nullptr;
        if (state.reallocate != nullptr)
            block = state.reallocate(state.batch, static_cast<size_t>(grown) * sizeof(NatrunObject*), state.user);
        if (block == nullptr)
        {
            Flush(state);
        }
        else
        {
            state.batch = static_cast<NatrunObject**>(block);
            state.capacity = grown;
        }
    }
    if (state.count < state.capacity)
        state.batch[state.count++] = object;
    else if (state.registerObjects != nullptr)
        state.registerObjects(&object, 1, state.user);
}

size_t SlotOf(uintptr_t hidden, size_t capacity)
{
    // Objects are aligned: the low bits say nothing.
    uint64_t key = static_cast<uint64_t>(hidden >> 3);
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 20) & (capacity - 1);
}

bool InsertVisited(uintptr_t* table, size_t capacity, uintptr_t hidden)
{
    for (size_t slot = SlotOf(hidden, capacity);; slot = (slot + 1) & (capacity - 1))
    {
        if (table[slot] == hidden)
            return false;
        if (table[slot] == 0)
        {
            table[slot] = hidden;
            return true;
        }
    }
}

bool GrowVisited(LivenessState& state)
{
    const size_t capacity = state.visitedCapacity > 0 ? state.visitedCapacity * 2 : 1024;
    uintptr_t* table = static_cast<uintptr_t*>(Resize(state, nullptr, 0, capacity * sizeof(uintptr_t)));
    if (table == nullptr)
        return false;
    for (size_t i = 0; i < capacity; ++i)
        table[i] = 0;
    for (size_t i = 0; i < state.visitedCapacity; ++i)
    {
        if (state.visited[i] != 0)
            InsertVisited(table, capacity, state.visited[i]);
    }
    Resize(state, state.visited, state.visitedCapacity * sizeof(uintptr_t), 0);
    state.visited = table;
    state.visitedCapacity = capacity;
    return true;
}

void Push(LivenessState& state, NatrunObject* object)
{
    if (object == nullptr || state.exhausted)
        return;
    // Half full at most, so that probes stay short.
    if ((state.visitedCount + 1) * 2 > state.visitedCapacity && !GrowVisited(state))
    {
        state.exhausted = true;
        return;
    }
    const uintptr_t hidden = static_cast<uintptr_t>(GC_HIDE_POINTER(object));
    if (!InsertVisited(state.visited, state.visitedCapacity, hidden))
        return;
    ++state.visitedCount;
    if (state.pendingCount == state.pendingCapacity)
    {
        const size_t capacity = state.pendingCapacity > 0 ? state.pendingCapacity * 2 : 256;
        void* block =
            Resize(state, state.pending, state.pendingCapacity * sizeof(uintptr_t), capacity * sizeof(uintptr_t));
        if (block == nullptr)
        {
            state.exhausted = true;
            return;
        }
        state.pending = static_cast<uintptr_t*>(block);
        state.pendingCapacity = capacity;
    }
    state.pending[state.pendingCount++] = hidden;
}

void PushFields(LivenessState& state, const NatrunClass* klass, char* base, bool statics)
{
    for (; klass != nullptr; klass = statics ? nullptr : klass->parent)
    {
        for (const NatrunClassField* field : klass->fields)
        {
            const bool isStatic = (field->flags & kNatrunFieldAttributeStatic) != 0;
            if (isStatic != statics || (field->flags & kNatrunFieldAttributeLiteral) != 0 ||
                !IsReferenceType(field->type))
                continue;
            Push(state, *reinterpret_cast<NatrunObject**>(base + field->offset));
        }
    }
}

void Scan(LivenessState& state)
{
    while (state.pendingCount > 0)
    {
        NatrunObject* object = static_cast<NatrunObject*>(GC_REVEAL_POINTER(state.pending[--state.pendingCount]));
        Report(state, object);
        const NatrunClass* klass = object->klass;
        if (klass->rank > 0)
        {
            if (!IsReferenceType(&klass->elementClass->byValue))
                continue;
            NatrunArray* array = static_cast<NatrunArray*>(object);
            NatrunObject** elements = static_cast<NatrunObject**>(ArrayData(array));
            for (uintptr_t i = 0; i < array->length; ++i)
                Push(state, elements[i]);
            continue;
        }
        if (klass->hasReferences)
            PushFields(state, klass, reinterpret_cast<char*>(object), false);
    }
}
} // namespace

extern "C"
{
    void* natrun_oxlen_liveness_allocate_struct(NatrunClass* filterClass, int initialObjectCount,
                                                NatrunLivenessRegisterCallback registerObjects, void* user,
                                                NatrunLivenessReallocateCallback reallocate)
    {
        LivenessState* state = New<LivenessState>();
        if (state == nullptr)
            return nullptr;
        *state = LivenessState{filterClass, registerObjects, reallocate, user, nullptr, 0, 0, nullptr, 0,
                               0,           nullptr,         0,          0,    false};
        if (initialObjectCount > 0 && reallocate != nullptr)
        {
            state->batch = static_cast<NatrunObject**>(
                reallocate(nullptr, static_cast<size_t>(initialObjectCount) * sizeof(NatrunObject*), user));
            state->capacity = state->batch != nullptr ? initialObjectCount : 0;
        }
        return state;
    }

    void natrun_oxlen_liveness_calculation_from_root(NatrunObject* root, void* state)
    {
        if (state == nullptr)
            return;
        LivenessState& liveness = *static_cast<LivenessState*>(state);
        Push(liveness, root);
        Scan(liveness);
    }

    void natrun_oxlen_liveness_calculation_from_statics(void* state)
    {
        if (state == nullptr)
            return;
        LivenessState& liveness = *static_cast<LivenessState*>(state);
        for (NatrunImage* image : State().images)
        {
            for (NatrunClass* klass : image->classes)
            {
                if (klass->staticData != nullptr)
                    PushFields(liveness, klass, static_cast<char*>(klass->staticData), true);
            }
        }
        Scan(liveness);
    }

    void natrun_oxlen_liveness_finalize(void* state)
    {
        if (state != nullptr)
            Flush(*static_cast<LivenessState*>(state));
    }

    void natrun_oxlen_liveness_free_struct(void* state)
    {
        if (state == nullptr)
            return;
        LivenessState* liveness = static_cast<LivenessState*>(state);
        if (liveness->batch != nullptr && liveness->reallocate != nullptr)
            liveness->reallocate(liveness->batch, 0, liveness->user);
        if (liveness->visited != nullptr)
            Resize(*liveness, liveness->visited, 0, 0);
        if (liveness->pending != nullptr)
            Resize(*liveness, liveness->pending, 0, 0);
        Delete(liveness);
    }
}
