#include "Runtime/Serialize/ReadReferenceResolution.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ILSOIResolver.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferBase.h"

namespace
{
// Loading or preallocating an object of another class would create it, and wake it, only for the
// reference to drop it: a global manager named so would stand beside the running one. The class
// stored in its file is checked first.
bool IsStoredAsAnotherClass(int32_t instanceID, const Oxlen::Type* type)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (instanceID == 0 || manager == nullptr)
        return false;
    const Oxlen::Type* stored = manager->GetSerializedType(instanceID);
    if (stored == nullptr || stored->IsDerivedFrom(type))
        return false;
    ErrorStringMsg("A reference to a %s names the object %d, which is a %s; the reference is left null.",
                   type->GetName(), instanceID, stored->GetName());
    return true;
}

Object* PreallocateOfType(int32_t instanceID, bool threaded, const Oxlen::Type* type)
{
    // A live object needs no look-up in its file (clones and in-memory reads); off the main thread
    // the registry is the persistent manager's to consult.
    if (!threaded)
    {
        if (Object* live = Object::IDToPointer(instanceID))
            return live;
    }
    if (IsStoredAsAnotherClass(instanceID, type))
        return nullptr;
    return PreallocateObjectFromPersistentManager(instanceID, threaded);
}
} // namespace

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
        object = PreallocateOfType(identifier.localSerializedFileIndex, false, type);
    }
    else if (ILSOIResolver* resolver = transfer.GetResolver())
    {
        object = resolver->LSOIToObject(identifier);
    }
    else
    {
        int32_t instanceID = 0;
        LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        object = PreallocateOfType(instanceID, transfer.HasFlag(kTransferOffMainThread), type);
    }
    return object != nullptr && object->IsDerivedFrom(type) ? object : nullptr;
}
