#include "Runtime/BaseClasses/ObjectRegistry.h"

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"

Object::IDToPointerMap* Object::ms_IDToPointer = nullptr;
Object::TypeToObjectSet* Object::ms_TypeToObjectSet = nullptr;

namespace
{
// 0x8000 buckets from the start, so that loading large scenes does not rehash again and again.
constexpr size_t kInitialIDMapCapacity = 0x8000 * 2 / 3;

// Names the registry's own allocation root ("Managers" / "BaseObjectManager").
MemLabelId s_RegistryLabel;

Object* ProduceNothing(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

constinit TypeRegistrationDesc s_ObjectRegistration = {
    {nullptr, &ProduceNothing, "Object", "", "Core", 0, int32_t(sizeof(Object)), RTTI::kUnassignedTypeIndex, 0, true,
     false, false, false, nullptr, 0},
    &TypeContainer<Object>::rtti,
    nullptr,
    nullptr,
    nullptr};
} // namespace

Object::TypeToObjectSet::TypeToObjectSet(const MemLabelId& label)
    : m_Label(label), m_Sets(static_cast<ObjectSet*>(
                          OXLEN_MALLOC_ALIGNED(label, sizeof(ObjectSet) * RTTI::kMaxRuntimeTypeCount, alignof(ObjectSet))))
{
    for (uint32_t i = 0; i < RTTI::kMaxRuntimeTypeCount; ++i)
        new (&m_Sets[i]) ObjectSet(label);
}

Object::TypeToObjectSet::~TypeToObjectSet()
{
    for (uint32_t i = 0; i < RTTI::kMaxRuntimeTypeCount; ++i)
        m_Sets[i].~ObjectSet();
    OXLEN_FREE(m_Label, m_Sets);
}

void Object::StaticInitialize()
{
    ms_IDToPointer = OXLEN_NEW_AUTOLABEL(IDToPointerMap, kMemBaseObject, "Managers", "BaseObjectManager",
                                         kInitialIDMapCapacity, kMemBaseObject);
    s_RegistryLabel = MemLabelId(kMemBaseObjectId, get_root_reference(ms_IDToPointer, kMemBaseObject));
    ms_TypeToObjectSet = OXLEN_NEW(TypeToObjectSet, s_RegistryLabel)(s_RegistryLabel);
    GlobalRegisterType(s_ObjectRegistration);
}

void Object::StaticDestroy()
{
    OXLEN_DELETE(ms_TypeToObjectSet, s_RegistryLabel);
    OXLEN_DELETE(ms_IDToPointer, kMemBaseObject);
}

bool Object::InsertIntoRegistry(Object* object)
{
    if (!ms_IDToPointer->insert(object->m_InstanceID, object).second)
    {
        ErrorStringMsg("The instance id %d is registered already: a second object cannot be registered under it.",
                       object->m_InstanceID);
        return false;
    }
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    // An object of a class without a runtime type index is in no type set.
    if (typeIndex < RTTI::kMaxRuntimeTypeCount)
        (*ms_TypeToObjectSet)[typeIndex].insert(object);
    return true;
}

bool Object::EraseFromRegistry(Object* object)
{
    auto registered = ms_IDToPointer->find(object->m_InstanceID);
    // Another object's entry under the same id stays.
    if (registered == ms_IDToPointer->end() || registered->second != object)
        return false;
    ms_IDToPointer->erase(object->m_InstanceID, core::shrink_half_size_t());
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (typeIndex < RTTI::kMaxRuntimeTypeCount)
        (*ms_TypeToObjectSet)[typeIndex].erase(object, core::shrink_half_size_t());
    return true;
}

bool Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = AllocateNextLowestInstanceID();
    return RegisterInstanceIDNoLock(object);
}

bool Object::AllocateAndAssignInstanceID(Object* object)
{
    object->m_InstanceID = AllocateNextLowestInstanceID();
    return RegisterInstanceID(object);
}

bool Object::RegisterInstanceIDNoLock(Object* object)
{
    CalculateCachedTypeIndex(object);
    if (!InsertIntoRegistry(object))
    {
        object->m_InstanceID = 0;
        return false;
    }
    profiler_register_object(object);
    return true;
}

bool Object::RegisterInstanceID(Object* object)
{
    CalculateCachedTypeIndex(object);
    bool inserted;
    {
        AutoObjectLockForWrite lock;
        inserted = InsertIntoRegistry(object);
    }
    if (!inserted)
    {
        object->m_InstanceID = 0;
        return false;
    }
    profiler_register_object(object);
    return true;
}

Object* Object::Produce(const Oxlen::Type* castTo, const Oxlen::Type* type, int32_t instanceID, MemLabelId label,
                        ObjectCreationMode mode)
{
    // A type outside castTo's tree is refused before anything is made or registered.
    if (type == nullptr || type->produceFunction == nullptr || castTo == nullptr || !type->IsDerivedFrom(castTo))
        return nullptr;
    Object* object = type->produceFunction(label, mode);
    if (object == nullptr)
        return nullptr;
    bool registered = true;
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        CalculateCachedTypeIndex(object);
        if (mode == kCreateRegisteredNoLock)
            registered = RegisterInstanceIDNoLock(object);
        else if (mode == kCreateRegistered)
            registered = RegisterInstanceID(object);
    }
    else
    {
        registered =
            mode == kCreateRegisteredNoLock ? AllocateAndAssignInstanceIDNoLock(object) : AllocateAndAssignInstanceID(object);
    }
    if (!registered)
    {
        delete_object_internal_step2(object);
        return nullptr;
    }
    return object;
}

Object* Object::IDToPointer(int32_t instanceID)
{
    if (ms_IDToPointer == nullptr)
        return nullptr;
    AutoObjectLockForRead lock;
    auto found = ms_IDToPointer->find(instanceID);
    return found != ms_IDToPointer->end() ? found->second : nullptr;
}

void Object::CheckInstanceIDsLoaded(int32_t* instanceIDs, int count)
{
    AutoObjectLockForRead lock;
    for (int i = 0; i < count; ++i)
    {
        if (ms_IDToPointer->find(instanceIDs[i]) != ms_IDToPointer->end())
            instanceIDs[i] = 0;
    }
}
