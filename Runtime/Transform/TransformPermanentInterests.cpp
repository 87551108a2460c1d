#include "Runtime/Transform/TransformPermanentInterests.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Transform/Transform.h"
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

uint64_t TransformPermanentInterests::FindByTypeIndex(uint32_t typeIndex) const
{
    const auto found = m_SystemsByType.find(typeIndex);
    return found != m_SystemsByType.end() ? found->second : 0;
}

uint64_t TransformPermanentInterests::CollectForTransform(const Transform& transform) const
{
    uint64_t systems = FindByTypeIndex(transform.GetRuntimeTypeIndex());
    const GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return systems;
    const RTTI& transformType = *TypeOf<Transform>();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const uint32_t typeIndex = gameObject->GetComponentTypeIndexAtIndex(i);
        if (!RTTI::IsDerivedFromTypeIndex(typeIndex, transformType))
            systems |= FindByTypeIndex(typeIndex);
    }
    return systems;
}
