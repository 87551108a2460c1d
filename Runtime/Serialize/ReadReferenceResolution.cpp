#include "Runtime/Serialize/ReadReferenceResolution.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/ILSOIResolver.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferBase.h"

int32_t ResolveReadReference(const TransferBase& transfer, const LocalSerializedObjectIdentifier& identifier)
{
    if (!transfer.NeedsInstanceIDRemapping())
        return identifier.localSerializedFileIndex;
    if (ILSOIResolver* resolver = transfer.GetResolver())
        return resolver->LSOIToInstanceID(identifier);
    int32_t instanceID = 0;
    LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
    return instanceID;
}

Object* ResolveReadImmediateReference(const TransferBase& transfer, const LocalSerializedObjectIdentifier& identifier,
                                      const Oxlen::Type* type)
{
    Object* object = nullptr;
    if (!transfer.NeedsInstanceIDRemapping())
    {
        object = PreallocateObjectFromPersistentManager(identifier.localSerializedFileIndex, false);
    }
    else if (ILSOIResolver* resolver = transfer.GetResolver())
    {
        object = resolver->LSOIToObject(identifier);
    }
    else
    {
        int32_t instanceID = 0;
        LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        object = PreallocateObjectFromPersistentManager(instanceID, transfer.HasFlag(kTransferOffMainThread));
    }
    return object != nullptr && object->IsDerivedFrom(type) ? object : nullptr;
}
