#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"

namespace
{
const LocalIdentifierConversions* s_Conversions = nullptr;
} // namespace

void SetLocalIdentifierConversions(const LocalIdentifierConversions* conversions)
{
    s_Conversions = conversions;
}

void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (s_Conversions != nullptr)
        s_Conversions->instanceIDToLocal(instanceID, identifier);
    else
        identifier = LocalSerializedObjectIdentifier();
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                 int32_t& instanceID)
{
    if (s_Conversions != nullptr)
        s_Conversions->localToInstanceID(identifier, instanceID);
    else
        instanceID = 0;
}
