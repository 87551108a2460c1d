// Liveness calculation: from a root object (or from every class's statics), every object reached
// through reference fields and reference arrays; those of the filter class are reported to the
// host in batches through its register callback. The batch buffer comes from the host's
// reallocate callback; the set of visited objects is hidden from the collector.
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
    HashMap<uintptr_t, bool> visited;
    // Hidden addresses of objects still to be scanned.
    Vector<uintptr_t> pending;
};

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
        void* block = state.reallocate != nullptr
                          ? state.reallocate(state.batch, static_cast<size_t>(grown) * sizeof(NatrunObject*), state.user)
                          : nullptr;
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
}

void Push(LivenessState& state, NatrunObject* object)
{
    if (object == nullptr)
        return;
    const uintptr_t hidden = static_cast<uintptr_t>(GC_HIDE_POINTER(object));
    if (!state.visited.emplace(hidden, true).second)
        return;
    state.pending.push_back(hidden);
}

void PushFields(LivenessState& state, const NatrunClass* klass, char* base, bool statics)
{
    for (; klass != nullptr; klass = statics ? nullptr : klass->parent)
    {
        for (const NatrunClassField* field : klass->fields)
        {
            const bool isStatic = (field->flags & kNatrunFieldAttributeStatic) != 0;
            if (isStatic != statics || (field->flags & kNatrunFieldAttributeLiteral) != 0 || !IsReferenceType(field->type))
                continue;
            Push(state, *reinterpret_cast<NatrunObject**>(base + field->offset));
        }
    }
}

void Scan(LivenessState& state)
{
    while (!state.pending.empty())
    {
        NatrunObject* object = static_cast<NatrunObject*>(GC_REVEAL_POINTER(state.pending.back()));
        state.pending.pop_back();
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

extern "C" {
void* natrun_oxlen_liveness_allocate_struct(NatrunClass* filterClass, int initialObjectCount,
                                            NatrunLivenessRegisterCallback registerObjects, void* user,
                                            NatrunLivenessReallocateCallback reallocate)
{
    LivenessState* state = New<LivenessState>();
    if (state == nullptr)
        return nullptr;
    state->filter = filterClass;
    state->registerObjects = registerObjects;
    state->reallocate = reallocate;
    state->user = user;
    state->batch = nullptr;
    state->capacity = 0;
    state->count = 0;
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
    Delete(liveness);
}
}
