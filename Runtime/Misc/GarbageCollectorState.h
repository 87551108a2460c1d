#pragma once
// The working state of one unused-asset collection, private to the collector: one flat array of
// object states, the root queue that marking threads claim from through an atomic counter, the map
// from instance id to state for the objects that were not roots when it was built, and one marking
// context per thread. Marking threads share the object states without a lock: the marked bit is
// stored with relaxed atomic byte writes, so two threads may both follow one object, which only
// repeats work.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;
namespace Oxlen
{
class Type;
}

enum ObjectStateFlags : uint8_t
{
    kObjectStateMarked = 1,
    // The object belongs to a file.
    kObjectStatePersistent = 2,
    // Hide flag 0x20, or a run-time object of a collection that keeps those.
    kObjectStateRootByFlags = 4,
    // Its type can refer to no other object.
    kObjectStateNoReferences = 8,
};

struct ObjectState
{
    Object* object;
    const Oxlen::Type* type;
    uint8_t flags;

    bool IsMarked() const { return (std::atomic_ref<const uint8_t>(flags).load(std::memory_order_relaxed) & 1) != 0; }
    void SetMarked(bool marked)
    {
        std::atomic_ref<uint8_t> word(flags);
        const uint8_t value = word.load(std::memory_order_relaxed);
        word.store(marked ? uint8_t(value | kObjectStateMarked) : uint8_t(value & ~kObjectStateMarked),
                   std::memory_order_relaxed);
    }
    bool Has(ObjectStateFlags flag) const { return (flags & flag) != 0; }
};

class GarbageCollectorState
{
public:
    GarbageCollectorState(bool scanManagedReferences, bool keepNonPersistentObjects);
    GarbageCollectorState(const GarbageCollectorState&) = delete;
    GarbageCollectorState& operator=(const GarbageCollectorState&) = delete;

    dynamic_array<ObjectState> objects;
    // Object-state indices whose references are still to be followed.
    dynamic_array<uint32_t> rootQueue;
    // Decremented by each claim; a claim below 0 finds the queue empty.
    std::atomic<int32_t> nextRoot{0};
    core::hash_map<int32_t, int32_t> instanceIDToIndex;
    uint32_t objectCountAtStart = 0;
    bool scanManagedReferences;
    bool keepNonPersistentObjects;
};

class GarbageCollectorThreadState;

// Marks every instance id a transfer walk visits and hands it back unchanged.
class GenericSlowGarbageCollector final : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorThreadState& threadState) : m_ThreadState(threadState) {}
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override;

private:
    GarbageCollectorThreadState& m_ThreadState;
};

// The marking context of one thread; dependency callbacks receive the main thread's.
class GarbageCollectorThreadState
{
public:
    explicit GarbageCollectorThreadState(GarbageCollectorState& state);
    GarbageCollectorThreadState(const GarbageCollectorThreadState&) = delete;
    GarbageCollectorThreadState& operator=(const GarbageCollectorThreadState&) = delete;

    // The managed runtime's liveness state; null when managed references are not scanned.
    void* livenessState = nullptr;
    GarbageCollectorState& state;
    dynamic_array<uint32_t> markStack;
    GenericSlowGarbageCollector functor;
    RemapPPtrTransfer transfer;
};

// Marking steps shared by the collection and its threads (GarbageCollectMarking.cpp).
void MarkIndexAsRoot(uint32_t index, GarbageCollectorState& state, dynamic_array<uint32_t>& queue);
void MarkInitialInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& state);
void MarkDependencies(GarbageCollectorThreadState& threadState, uint32_t index);
void MarkAllDependencies(GarbageCollectorThreadState& threadState);
// Reserves the mark stack and, when managed references are scanned, makes the liveness state.
void AllocateLivenessCheckingState(GarbageCollectorThreadState& threadState);
void FinalizeLivenessCheckingState(GarbageCollectorThreadState& threadState);
void FreeLivenessCheckingState(GarbageCollectorThreadState& threadState);
