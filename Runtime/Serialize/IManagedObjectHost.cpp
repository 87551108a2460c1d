#include "Runtime/Serialize/IManagedObjectHost.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

namespace
{
// The attribute of the type or of the nearest base class that registered it.
const ManagedObjectHostAttribute* FindHostAttribute(const Oxlen::Type* type)
{
    for (; type != nullptr; type = type->GetBaseClass())
    {
        Oxlen::TypeAttributes attributes;
        type->GetAttributes(attributes);
        for (Oxlen::TypeAttributesIterator it(attributes); it.IsValid(); it.Next())
        {
            if (it.GetCurrent().type == TypeOf<ManagedObjectHostAttribute>())
                return static_cast<const ManagedObjectHostAttribute*>(it.GetCurrent().value);
        }
    }
    return nullptr;
}
} // namespace

IManagedObjectHost* IManagedObjectHost::ReinterpretCast(const Object* object)
{
    if (object == nullptr || !HasAttribute<ManagedObjectHostAttribute>(object->GetType()))
        return nullptr;
    const ManagedObjectHostAttribute* attribute = FindHostAttribute(object->GetType());
    if (attribute == nullptr || attribute->getHost == nullptr)
        return nullptr;
    return static_cast<IManagedObjectHost*>(attribute->getHost(const_cast<Object*>(object)));
}
