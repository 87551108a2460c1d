#include "Runtime/Serialize/IDCollectorFunctor.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

IDCollectorFunctor::IDCollectorFunctor(core::hash_set<int32_t>& collected)
    : m_Collected(collected), m_Pending(kMemTempAlloc)
{
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0 || oldInstanceID == 0)
        return oldInstanceID;
    Object* object = InstanceIDToObject(oldInstanceID);
    if (object == nullptr || !m_Collected.insert(oldInstanceID).second)
        return oldInstanceID;
    m_Pending.push_back(object);
    if (m_Walking)
        return oldInstanceID;
    m_Walking = true;
    while (!m_Pending.empty())
    {
        Object* next = m_Pending.back();
        m_Pending.pop_back();
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false, true);
        transfer.SetGenerateIDFunctor(this);
        next->VirtualRedirectTransfer(transfer);
    }
    m_Walking = false;
    return oldInstanceID;
}

void CollectPPtrs(const Object& object, core::hash_set<int32_t>& ids)
{
    IDCollectorFunctor(ids).GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}
