#include "Runtime/BaseClasses/TypeAttributes.h"

namespace detail
{
constinit AttributeMapEntry* AttributeMapEntry::s_head = nullptr;

AttributeMapEntry::AttributeMapEntry(const RTTI* attribute) : attributeType(attribute), next(s_head)
{
    s_head = this;
}

template struct AttributeMapContainer<HasNoReferencesAttribute>;
template struct AttributeMapContainer<ManagedObjectHostAttribute>;
template struct AttributeMapContainer<ClassViolatesCreationContractAttribute>;
} // namespace detail

namespace Oxlen
{
void Type::GetAttributes(TypeAttributes& out) const
{
    out.type = this;
    out.attributeCount = attributeCount;
}
} // namespace Oxlen
