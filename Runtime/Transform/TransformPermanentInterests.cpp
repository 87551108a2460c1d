#include "Runtime/Transform/TransformPermanentInterests.h"

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Utilities/DynamicArray.h"

TransformPermanentInterests::TransformPermanentInterests() : m_SystemsByType(kMemHashMap) {}

void TransformPermanentInterests::Add(const Oxlen::Type* type, uint64_t systems)
{
    dynamic_array<const Oxlen::Type*, 0> classes(kMemTempAlloc);
    type->FindAllDerivedClasses(classes, Oxlen::kOnlyNonAbstract);
    for (const Oxlen::Type* derived : classes)
        m_SystemsByType[derived->GetRuntimeTypeIndex()] |= systems;
}

void TransformPermanentInterests::Remove(uint64_t systems)
{
    for (auto& entry : m_SystemsByType)
        entry.second &= ~systems;
}

bool TransformPermanentInterests::Find(const Oxlen::Type* type, uint64_t& systems) const
{
    const auto found = m_SystemsByType.find(type->GetRuntimeTypeIndex());
    if (found == m_SystemsByType.end())
        return false;
    systems = found->second;
    return true;
}
