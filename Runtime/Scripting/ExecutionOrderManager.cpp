#include "Runtime/Scripting/ExecutionOrderManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

namespace
{
ExecutionOrderManager* s_ExecutionOrderManager = nullptr;

// A script host runs at its script class's order (0 once the class cache is gone, or for a host
// without managed reference); false for other objects.
bool HostExecutionOrder(const Object* object, int32_t* order)
{
    const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(object);
    if (host == nullptr)
        return false;
    const SerializableManagedRef* reference = host->GetManagedReference();
    *order = reference != nullptr ? reference->GetExecutionOrder() : 0;
    return true;
}
} // namespace

void ExecutionOrderManager::InitializeClass()
{
    s_ExecutionOrderManager =
        OXLEN_NEW_AUTOLABEL(ExecutionOrderManager, kMemBaseObject, "Managers", "ExecutionOrderManager", kMemBaseObject);
}

void ExecutionOrderManager::CleanupClass()
{
    OXLEN_DELETE(s_ExecutionOrderManager, kMemBaseObject);
}

ExecutionOrderManager* GetExecutionOrderManager()
{
    return s_ExecutionOrderManager;
}

ExecutionOrderManager::ExecutionOrderManager(const MemLabelId& label)
    : m_DefaultExecutionOrders(size_t(RTTI::GetRuntimeTypes().count), label)
{
}

void ExecutionOrderManager::SetDefaultExecutionOrderFor(const Oxlen::Type* type, int32_t queue, int32_t order)
{
    const uint32_t index = type->GetRuntimeTypeIndex();
    if (index == RTTI::kUnassignedTypeIndex)
        return;
    // Types numbered after the table was made (none at engine start) start without a queue and at
    // order 0, like the others.
    if (index >= m_DefaultExecutionOrders.size())
        m_DefaultExecutionOrders.resize_initialized(index + 1);
    m_DefaultExecutionOrders[index].customAwakeFromLoadQueue = queue;
    m_DefaultExecutionOrders[index].defaultExecutionOrder = order;
}

const ExecutionOrderManager::DefaultExecutionOrderInfo* ExecutionOrderManager::FindInfo(const Oxlen::Type* type) const
{
    const uint32_t index = type->GetRuntimeTypeIndex();
    return index < m_DefaultExecutionOrders.size() ? &m_DefaultExecutionOrders[index] : nullptr;
}

int32_t ExecutionOrderManager::GetCustomAwakeFromLoadQueueFor(const Oxlen::Type* type) const
{
    const DefaultExecutionOrderInfo* info = FindInfo(type);
    return info != nullptr ? info->customAwakeFromLoadQueue : kNoCustomAwakeFromLoadQueue;
}

int32_t ExecutionOrderManager::GetScriptExecutionOrder(int32_t instanceID, const Oxlen::Type* type) const
{
    int32_t order = 0;
    if (HostExecutionOrder(InstanceIDToObject(instanceID), &order))
        return order;
    const DefaultExecutionOrderInfo* info = FindInfo(type);
    return info != nullptr ? info->defaultExecutionOrder : 0;
}

int32_t ExecutionOrderManager::GetScriptExecutionOrder(int32_t instanceID) const
{
    const Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return 0;
    int32_t order = 0;
    if (HostExecutionOrder(object, &order))
        return order;
    const DefaultExecutionOrderInfo* info = FindInfo(object->GetType());
    return info != nullptr ? info->defaultExecutionOrder : 0;
}

bool SortBehaviourByExecutionOrder(int32_t first, int32_t second)
{
    const ExecutionOrderManager* manager = GetExecutionOrderManager();
    return manager != nullptr && manager->GetScriptExecutionOrder(first) < manager->GetScriptExecutionOrder(second);
}
