#pragma once
// ExecutionOrderManager: per native type, the awake-from-load sub-queue its objects go to and its
// default execution order. Classes fill the table while they initialise at engine start; afterwards
// it is only read, from the main thread. Script hosts answer with their script class's order, which
// comes with the script cache.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace Oxlen
{
class Type;
}

class ExecutionOrderManager
{
public:
    // A type without a queue of its own: the awake-from-load queue chooses by its type rules.
    static constexpr int32_t kNoCustomAwakeFromLoadQueue = 22;

    struct DefaultExecutionOrderInfo
    {
        int32_t customAwakeFromLoadQueue = kNoCustomAwakeFromLoadQueue;
        int32_t defaultExecutionOrder = 0;
    };

    // After the types are numbered, before the classes initialise; one entry per numbered type.
    static void InitializeClass();
    static void CleanupClass();

    explicit ExecutionOrderManager(const MemLabelId& label);

    // Ignored for a type that is not numbered.
    void SetDefaultExecutionOrderFor(const Oxlen::Type* type, int32_t queue, int32_t order);
    // kNoCustomAwakeFromLoadQueue for a type that registered none and for one that is not numbered.
    int32_t GetCustomAwakeFromLoadQueueFor(const Oxlen::Type* type) const;
    // A script host's order, else the type's default (also for an id that finds no object).
    int32_t GetScriptExecutionOrder(int32_t instanceID, const Oxlen::Type* type) const;
    // A script host's order, else the default of the object's own type; 0 for id 0 and for an id that
    // finds no object.
    int32_t GetScriptExecutionOrder(int32_t instanceID) const;

private:
    const DefaultExecutionOrderInfo* FindInfo(const Oxlen::Type* type) const;

    // Indexed by runtime type index.
    dynamic_array<DefaultExecutionOrderInfo> m_DefaultExecutionOrders;
};

// Null before InitializeClass and after CleanupClass.
ExecutionOrderManager* GetExecutionOrderManager();

// Whether the first object runs before the second (the shutdown's stable sort of script components);
// false without the manager.
bool SortBehaviourByExecutionOrder(int32_t first, int32_t second);
