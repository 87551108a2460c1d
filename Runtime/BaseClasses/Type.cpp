#include "Runtime/BaseClasses/Type.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace Oxlen
{
const Type* Type::FindTypeByName(const char* name, CaseSensitivityOptions options)
{
    TypeManager* manager = TypeManager::GetPtr();
    return manager != nullptr ? FromRTTI(manager->ClassNameToRTTI(name, options == kCaseInsensitive)) : nullptr;
}

const Type* Type::FindTypeByPersistentTypeID(int32_t persistentTypeID)
{
    TypeManager* manager = TypeManager::GetPtr();
    return manager != nullptr ? FromRTTI(manager->PersistentTypeIDToRTTI(persistentTypeID)) : nullptr;
}

const Type* Type::GetDeserializationStubForPersistentTypeID(int32_t persistentTypeID)
{
    return FromRTTI(TypeManager::Get().GetDeserializationRTTIStubForPersistentTypeID(persistentTypeID));
}

void Type::FindAllDerivedClasses(dynamic_array<const Type*>& result, TypeFilterOptions options) const
{
    TypeManager::Get().FindAllRTTIDerivedTypes(this, result, options == kOnlyNonAbstract);
}
} // namespace Oxlen
